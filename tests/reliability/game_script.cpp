#include "reliability/game_script.h"

namespace vornlisk::testing {

namespace {

constexpr std::int64_t click_ms = 40;
constexpr std::int64_t page_ms = 1'000;
constexpr std::int64_t farewell_ms = 3'000;
constexpr std::int64_t answer_drain_ms = 3'000;

std::string wait_line(std::int64_t ms) { return "wait " + std::to_string(ms) + "\n"; }

// Builds a script round by round, keeping count of its virtual time.
class RoundWriter {
public:
    void start_round() { script_.round_start_ms.push_back(now_ms_); }
    void wait(std::int64_t ms) {
        script_.text += wait_line(ms);
        now_ms_ += ms;
    }
    void line(const std::string& text) { script_.text += text + "\n"; }
    void click(MenuPoint at) {
        script_.text += click_lines(at);
        now_ms_ += click_ms;
    }
    // The last round leaves by Exit and the farewell, a normal ending.
    RoundScript finish() {
        start_round();
        wait(menu_after_ms);
        click(exit_point);
        wait(farewell_ms);
        line("key Space");
        wait(farewell_ms);
        return std::move(script_);
    }

private:
    RoundScript script_;
    std::int64_t now_ms_ = 0;
};

}  // namespace

std::string click_lines(MenuPoint at) {
    const std::string where = std::to_string(at.x) + " " + std::to_string(at.y);
    return "mouse " + where + " 1\n" + wait_line(click_ms / 2) + "mouse " + where + " 0\n" +
           wait_line(click_ms / 2);
}

RoundScript whole_games_script(int games) {
    RoundWriter script;
    for (int game = 0; game < games; ++game) {
        script.start_round();
        script.wait(menu_after_ms);
        script.click(new_game_point);
        for (std::int64_t cast = 0; cast < duel_ms / cast_every_ms; ++cast) {
            script.line("key z");
            script.line("key 5");
            script.wait(cast_every_ms);
        }
        // Casts that came after the duel went into the replay answer, and
        // once it is full each one beeps; the keyboard buffer drains first.
        script.wait(answer_drain_ms);
        script.line("key Escape");
        script.line("key Enter");
    }
    return script.finish();
}

RoundScript information_visits_script(int visits) {
    RoundWriter script;
    for (int visit = 0; visit < visits; ++visit) {
        script.start_round();
        script.wait(menu_after_ms);
        script.click(instructions_point);
        script.wait(page_ms);
        script.line("key Space");
        script.wait(page_ms);
        script.line("key Space");
    }
    return script.finish();
}

}  // namespace vornlisk::testing
