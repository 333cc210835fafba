// The person's own controls beside the keyboard and the mouse: on-screen
// buttons on a touch screen, a tap on the picture, the Yes and No of the
// play-again question, and gamepads through the Gamepad API.

export const KALDREN = 0;
export const BRYX = 1;

// Whom the person's own controls steer in the duel. Against the computer
// the person plays the mage it does not, online the room's side ('host'
// plays KALDREN, 'joiner' BRYX), and there every pad steers that mage as
// well. Otherwise the on-screen controls steer KALDREN and the pads go as
// in the window: the first KALDREN, the second BRYX.
export function steering({ computer = null, roomSide = null } = {}) {
  const own =
    roomSide === 'host' ? KALDREN
    : roomSide === 'joiner' ? BRYX
    : computer === 'kaldren' ? BRYX
    : computer === 'bryx' ? KALDREN
    : null;
  return own === null ? { controls: KALDREN, pads: [KALDREN, BRYX] } : { controls: own, pads: [own, own] };
}

// The game's numbers of the duel's actions (vornlisk_control).
const actions = { Up: 0, Down: 1, Left: 2, Right: 3, 'Next spell': 4, Cast: 5 };

// A touch screen (its primary pointer is coarse) shows the controls.
export const touchScreen = () => matchMedia('(pointer: coarse)').matches;

// Calls onDown and onUp as the first finger (or pointer) goes down on an
// element and the last lets go, so that several fingers may be on the
// screen at once.
function holdable(element, onDown, onUp) {
  const pointers = new Set();
  element.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (pointers.size === 0) onDown(event);
    pointers.add(event.pointerId);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    element.addEventListener(type, (event) => {
      if (!pointers.delete(event.pointerId) || pointers.size > 0) return;
      onUp(event);
    });
  }
  return () => {
    if (pointers.size > 0) onUp(null);
    pointers.clear();
  };
}

// The on-screen buttons: every element with data-action, the picture's
// taps, and data-answer's Yes and No. callGame calls into the running game
// (nothing when none runs).
export function setUpTouch({ canvas, root, callGame }) {
  const releases = [];
  for (const element of root.querySelectorAll('[data-action]')) {
    const action = actions[element.dataset.action];
    releases.push(
      holdable(
        element,
        () => {
          element.classList.add('held');
          callGame('vornlisk_control', action, 1);
        },
        () => {
          element.classList.remove('held');
          callGame('vornlisk_control', action, 0);
        },
      ),
    );
  }
  for (const element of root.querySelectorAll('[data-answer]'))
    element.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      callGame('vornlisk_answer', element.dataset.answer === 'yes' ? 1 : 0);
    });
  // The page's own mouse handlers are not for these buttons.
  for (const box of root.querySelectorAll('.controls')) {
    box.addEventListener('mousedown', (event) => event.stopPropagation());
    box.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // A finger on the picture is the mouse there, its left button held.
  let finger = null;
  const touchAt = (event, down) => {
    const rect = canvas.getBoundingClientRect();
    callGame('vornlisk_touch', event.clientX - rect.left, event.clientY - rect.top, rect.width, rect.height, down);
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch' || finger !== null) return;
    event.preventDefault();
    finger = event.pointerId;
    touchAt(event, 1);
  });
  canvas.addEventListener('pointermove', (event) => event.pointerId === finger && touchAt(event, 1));
  for (const type of ['pointerup', 'pointercancel'])
    canvas.addEventListener(type, (event) => {
      if (event.pointerId !== finger) return;
      finger = null;
      touchAt(event, 0);
    });
  // Lets go of every held button (the page lost the screen).
  return () => releases.forEach((release) => release());
}

// The game's numbers of a pad's buttons (vornlisk_pad_button) by their
// place in the Gamepad API's standard layout: the d-pad, south, east,
// west, and as any other button north, the shoulders, select, start, the
// sticks' clicks and the home button. The triggers are axes in the window's
// pads and are left out here too.
const padButtonOf = new Map([
  [12, 0], [13, 1], [14, 2], [15, 3], [0, 4], [1, 5], [2, 6],
  [3, 7], [4, 7], [5, 7], [8, 7], [9, 7], [10, 7], [11, 7], [16, 7],
]);
const maxPads = 2;

// Up to two gamepads, read at every frame: the first connected is the
// game's pad 0, the second pad 1, as in the window; a pad pulled out frees
// its place.
export class Gamepads {
  constructor(callGame) {
    this.callGame = callGame;
    this.slots = new Array(maxPads).fill(null); // { index, buttons, axes } per place
  }

  // Whether a pad has a place: the page then looks at the pads every frame
  // even while the game is still, since pads say nothing unasked.
  any() {
    return this.slots.some((slot) => slot !== null);
  }

  poll() {
    const connected = (navigator.getGamepads ? Array.from(navigator.getGamepads()) : []).filter(
      (pad) => pad && pad.connected,
    );
    this.slots.forEach((slot, place) => {
      if (slot && !connected.some((pad) => pad.index === slot.index)) this.forget(place);
    });
    for (const pad of connected) {
      let place = this.slots.findIndex((slot) => slot && slot.index === pad.index);
      if (place < 0) {
        place = this.slots.indexOf(null);
        if (place < 0) continue;
        this.slots[place] = { index: pad.index, buttons: [], axes: [0, 0] };
      }
      this.follow(place, pad);
    }
  }

  follow(place, pad) {
    const slot = this.slots[place];
    for (const [index, button] of padButtonOf) {
      const pressed = Boolean(pad.buttons[index] && pad.buttons[index].pressed);
      if (pressed === Boolean(slot.buttons[index])) continue;
      slot.buttons[index] = pressed;
      this.callGame('vornlisk_pad_button', place, button, pressed ? 1 : 0);
    }
    for (const axis of [0, 1]) {
      const value = Number(pad.axes[axis]) || 0;
      if (value === slot.axes[axis]) continue;
      slot.axes[axis] = value;
      this.callGame('vornlisk_pad_axis', place, axis, value);
    }
  }

  forget(place) {
    this.slots[place] = null;
    this.callGame('vornlisk_pad_gone', place);
  }

  // A new game: every pad starts afresh, so that what one holds is pressed
  // anew.
  reset() {
    this.slots.fill(null);
  }
}
