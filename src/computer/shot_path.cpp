#include "computer/shot_path.h"

#include <algorithm>
#include <cstdlib>

#include "data/duel_numbers.h"

namespace vornlisk {

namespace {

// keep_in_arena's bounds: a corner that reaches one steps back by a move.
constexpr int highest_x = 273, lowest_x = 15, highest_y = 153, lowest_y = 15;
// A box is the picture's size: extent + 1 pixels a side, edges included.
constexpr int box_extent = start_duellist_extent;

// The row of a spell at a column, as the duel computes it: to the nearest
// row, halves to even. Adding and taking away 1.5 x 2^52 rounds so in the
// default rounding mode, without a call into the maths library (the rows
// of a spell are far below 2^51).
int spell_row(int x, const SpellShot& shot) {
    constexpr double rounder = 6755399441055744.0;
    const double row =
        static_cast<double>(x) * static_cast<double>(shot.slope) + static_cast<double>(shot.intercept);
    if (!(row > -1e9 && row < 1e9)) return 0;  // a nonsense record
    return static_cast<int>((row + rounder) - rounder);
}

// Whether any box of the course meets the rectangle that the rest of the
// flight stays in: if none does, the spell cannot hit.
bool course_meets(const Course& course, int left, int top, int right, int bottom) {
    const auto meets = [&](Corner c) {
        return c.x <= right && c.x + box_extent >= left && c.y <= bottom && c.y + box_extent >= top;
    };
    Corner corner = course.start;
    if (meets(corner)) return true;
    for (const auto keys : {course.keys, course.planned})
        for (const TimedKey& key : keys) {
            corner = moved_corner(corner, key.key);
            if (meets(corner)) return true;
        }
    return false;
}

// The columns that some box of the course covers, from the leftmost box's
// left edge to the rightmost one's right edge.
struct Columns {
    int left, right;
};
Columns course_columns(const Course& course) {
    Columns columns{course.start.x, course.start.x};
    Corner corner = course.start;
    for (const auto keys : {course.keys, course.planned})
        for (const TimedKey& key : keys) {
            corner = moved_corner(corner, key.key);
            columns.left = std::min(columns.left, corner.x);
            columns.right = std::max(columns.right, corner.x);
        }
    columns.right += box_extent;
    return columns;
}

// Walks a course's keys as time goes on.
class CourseWalk {
public:
    explicit CourseWalk(const Course& course) : course_(course), corner_(course.start) {}
    Corner at(std::int64_t time_ns) {
        while (next_ < course_.keys.size() + course_.planned.size()) {
            const TimedKey& key = next_ < course_.keys.size() ? course_.keys[next_]
                                                              : course_.planned[next_ - course_.keys.size()];
            if (key.at_ns > time_ns) break;
            corner_ = moved_corner(corner_, key.key);
            ++next_;
        }
        return corner_;
    }

private:
    const Course& course_;
    Corner corner_;
    std::size_t next_ = 0;
};

}  // namespace

Corner moved_corner(Corner corner, MageKey key) {
    switch (key) {
        case MageKey::Up:
            corner.y -= start_move_step;
            break;
        case MageKey::Down:
            corner.y += start_move_step;
            break;
        case MageKey::Left:
            corner.x -= start_move_step;
            break;
        case MageKey::Right:
            corner.x += start_move_step;
            break;
        case MageKey::NextSpell:
        case MageKey::Cast:
            return corner;
    }
    if (corner.x >= highest_x) corner.x -= start_move_step;
    if (corner.x <= lowest_x) corner.x += start_move_step;
    if (corner.y >= highest_y) corner.y -= start_move_step;
    if (corner.y <= lowest_y) corner.y += start_move_step;
    return corner;
}

bool in_box(int x, int y, Corner corner) {
    return corner.x <= x && x <= corner.x + box_extent && corner.y <= y && y <= corner.y + box_extent;
}

std::optional<std::int64_t> hit_time(const SpellShot& shot, const SpellClock& clock, const Course& course) {
    if (shot.active == 0) return std::nullopt;
    if (!course_meets(course, std::min<int>(shot.x, shot.target_x), std::min<int>(shot.y, shot.target_y),
                      std::max<int>(shot.x, shot.target_x), std::max<int>(shot.y, shot.target_y)))
        return std::nullopt;
    const int direction = shot.target_x < shot.x ? -1 : 1;
    // A spell never flies further than across the arena; the bound keeps a
    // nonsense record from looping on.
    constexpr int longest_flight = 320;
    // At step s the spell is in column shot.x + direction * (s + 1). Only
    // the steps in the course's columns can hit; before them it may end on
    // its target, after them it can only end.
    const Columns columns = course_columns(course);
    const auto step_at = [&](int x) { return direction * (x - shot.x) - 1; };
    const int first = std::max(0, step_at(direction > 0 ? columns.left : columns.right));
    const int last = std::min(longest_flight - 1, step_at(direction > 0 ? columns.right : columns.left));
    if (first > last) return std::nullopt;
    if (const int target_step = step_at(shot.target_x);
        target_step >= 0 && target_step < first && spell_row(shot.target_x, shot) == shot.target_y)
        return std::nullopt;
    CourseWalk walk(course);
    for (int step = first; step <= last; ++step) {
        const std::int64_t at_ns = clock.first_step_ns + step * clock.step_ns;
        const int x = shot.x + direction * (step + 1);
        const int y = spell_row(x, shot);
        if (in_box(x, y, walk.at(at_ns))) return at_ns;
        if (x == shot.target_x && y == shot.target_y) return std::nullopt;
    }
    return std::nullopt;
}

std::int64_t arrival_time(const SpellShot& shot, const SpellClock& clock) {
    if (shot.active == 0) return clock.first_step_ns - clock.step_ns;
    const int steps = std::abs(shot.target_x - shot.x);
    return clock.first_step_ns + (steps - 1) * clock.step_ns;
}

}  // namespace vornlisk
