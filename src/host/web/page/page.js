// The page around the game: loads it and its drive A: files, starts it on
// the first click or key, passes the keys and the mouse on, shows its
// picture, plays its sound, and says how it ended.
import { openSound } from './sound.js';
import { steering, setUpTouch, Gamepads, touchScreen } from './controls.js';

const params = new URLSearchParams(location.search);
let speed = params.get('speed');
const mute = params.has('mute');
const scriptName = params.get('script');
// A room on the server that served the page, or on &server=wss://HOST:PORT.
let roomName = params.get('room');
const roomServer = params.get('server') || `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}`;
let roomAddress = roomName !== null ? `${roomServer}/${roomName}` : null;

// A fresh room's name: 12 letters that no one takes for another (no i, l,
// o, b, g, q, s or z), some 48 bits, so that strangers do not meet by chance.
function freshRoomName() {
  const letters = 'acdefhjkmnprtuvwxy';
  return Array.from(crypto.getRandomValues(new Uint32Array(12)), (n) => letters[n % letters.length]).join('');
}
// The computer opponent: ?computer=MAGE&level=LEVEL and the control beside
// the buttons; the game's own rules check the address's values.
const computer = { mage: params.get('computer') || 'none', level: params.get('level') || 'normal' };

const $ = (id) => document.getElementById(id);
const stage = $('stage');
const canvas = $('picture');
const context2d = canvas.getContext('2d');
const cover = $('cover');
const ending = $('ending');

// What the page shows a test or a curious player: window.vornlisk.
const state = {
  state: 'loading',  // then 'cover' (or 'refused'), 'running', 'ended'
  status: null,      // the exit status of the last game
  message: '',       // what the game wrote on its error stream
  saved: [],         // the names of the files the page has saved
  computer,          // the computer's mage and level for the next game
  scene: 'other',    // what the controls work on: 'other', 'duel', 'question'
  soundKind: null,
  recordSound: false,
  sound: async (recorded) => (sound ? sound.report(recorded) : null),
  // The session so far as a script, as Save recording downloads it.
  recording: () => (game ? game.UTF8ToString(callGame('vornlisk_recording')) : ''),
};
window.vornlisk = state;

let game = null;      // the WebAssembly module
let sound = null;
let running = null;   // the promise of the running game
let script = null;    // [name, text] of the script to play, if any
let errorLines = [];
let startNext = false; // an opened recording waits for the running game to end
let refused = [];     // the parameters of the address that the cover refused

// A line in the bar for what the page did not do; the next game clears it.
function notice(text) {
  $('notice').textContent = text;
}

// The parameters go from the address as well, so that a reload plays the
// same as the page does now.
function dropParameters(names) {
  if (names.includes('script')) script = null;
  if (names.includes('speed')) speed = null;
  if (names.includes('room')) {
    roomName = roomAddress = null;
    $('room-link').hidden = true;
  }
  if (names.includes('computer')) computer.mage = $('computer-mage').value = 'none';
  if (names.includes('level')) computer.level = $('computer-level').value = 'normal';
  // The others as they were written ("mute", not "mute=").
  const kept = location.search
    .slice(1)
    .split('&')
    .filter((part) => part && !names.includes(decodeURIComponent(part.split('=')[0])));
  history.replaceState(null, '', location.pathname + (kept.length ? '?' + kept.join('&') : '') + location.hash);
}

function download(name, blob) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  state.saved.push(name);
}

// On a touch screen the controls take their place beside the picture
// (landscape) or below it (portrait).
if (touchScreen()) document.body.classList.add('touch');

// The stage's room for the picture, without the touch controls' place.
function pictureRoom() {
  if (!document.body.classList.contains('touch')) return [stage.clientWidth, stage.clientHeight];
  const style = getComputedStyle(stage);
  const gap = parseFloat(style.columnGap) || 0;
  const width = stage.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = stage.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  const boxes = [$('pad-keys'), $('spell-keys')];
  if (matchMedia('(orientation: landscape)').matches)
    return [width - 2 * (Math.max(...boxes.map((box) => box.offsetWidth)) + gap), height];
  return [width, height - Math.max(...boxes.map((box) => box.offsetHeight)) - gap];
}

// The largest 4:3 area that fits the stage: the VGA showed every mode on a
// 4:3 monitor.
function layout() {
  const [roomWidth, roomHeight] = pictureRoom();
  const width = Math.max(0, Math.min(roomWidth, (roomHeight * 4) / 3));
  canvas.style.width = `${Math.floor(width)}px`;
  canvas.style.height = `${Math.floor((width * 3) / 4)}px`;
}
window.addEventListener('resize', layout);
// The stage also changes size when the bar above it wraps to another line.
new ResizeObserver(layout).observe(stage);
document.addEventListener('fullscreenchange', layout);

// The game waiting while it is still: woken by the page's next input, or
// once its time has passed (a hidden page waits to be shown again, as the
// game does waiting for a frame, which a hidden page never gets). Pads are
// still looked at every frame while one is there.
let idleWake = null;
let idleOver = false;  // the time has passed while the page was hidden
function wakeIdleGame() {
  if (idleWake) idleWake();
}

const scenes = ['other', 'duel', 'question'];

// A hidden tab has no frames; online the game must still answer the other
// side meanwhile (both stand paused), so it waits 50 ms instead. A wait for
// a frame that was asked for before the tab was hidden ends when it is
// hidden: that frame would not come until the tab is shown again.
let endFrameWait = null;  // while the game waits for a frame
function hiddenOnline() {
  return document.hidden && roomAddress !== null;
}

const pageCalls = {
  waitFrame(wakeUp) {
    const go = () => {
      endFrameWait = null;
      gamepads.poll();
      wakeUp();
    };
    if (hiddenOnline()) return void setTimeout(go, 50);
    const frame = requestAnimationFrame(go);
    endFrameWait = () => {
      endFrameWait = null;
      cancelAnimationFrame(frame);
      setTimeout(go, 0);
    };
  },
  // Online: what the page waits for, and the side it plays once in the room.
  waiting: (line) => notice(line),
  roomSide(side) {
    steeredBy.roomSide = side === 0 ? 'host' : 'joiner';
    state.roomSide = steeredBy.roomSide;
    steer();
  },
  socketOpen: (url, subprotocol) => openSocket(url, subprotocol),
  socketSend: (bytes) => socket && socket.readyState === WebSocket.OPEN && socket.send(bytes),
  socketClose: () => socket && socket.close(1000),
  waitIdle(wakeUp, longestMs) {
    let frame = 0;
    const wake = () => {
      idleWake = null;
      idleOver = false;
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      wakeUp();
    };
    const timer = setTimeout(() => {
      if (document.hidden) idleOver = true;
      else wake();
    }, longestMs);
    idleWake = wake;
    const lookAtPads = () => {
      gamepads.poll();
      if (idleWake === wake) frame = requestAnimationFrame(lookAtPads);
    };
    if (gamepads.any()) frame = requestAnimationFrame(lookAtPads);
  },
  scene(scene) {
    state.scene = scenes[scene];
    for (const button of document.querySelectorAll('[data-answer]')) button.hidden = state.scene !== 'question';
  },
  present(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    context2d.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  },
  play: (samples) => sound && sound.play(samples),
  playSilence: (count) => sound && sound.playSilence(count),
  savePng(name, rgba, width, height) {
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    picture.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
    picture.toBlob((blob) => download(name, blob), 'image/png');
  },
};

async function fetchText(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`cannot fetch ${url}: ${response.status} ${response.statusText}`);
  return response;
}

// A script named in the address: a path inside the site, without "..".
function checkedScriptName(name) {
  const parts = name.split('/');
  if (name.startsWith('/') || parts.some((part) => part === '' || part === '.' || part === '..') || /[\\:]/.test(name))
    throw new Error(`script ${name}: give a path inside the site, such as scripts/duel.txt`);
  return name;
}

async function load() {
  game = await createVornlisk({
    page: pageCalls,
    print: (line) => {
      console.log(line);
      // Online the game says here whom it waits for and who joined.
      if (roomAddress !== null) notice(line.replace(/^vornlisk: /, ''));
    },
    printErr: (line) => {
      errorLines.push(line);
      console.warn(line);
    },
  });
  game.FS.mkdir('/drive_a');
  const names = (await (await fetchText('drive_a/files.txt')).text()).split('\n').filter((name) => name);
  for (const name of names) {
    const bytes = new Uint8Array(await (await fetchText(`drive_a/${name}`)).arrayBuffer());
    game.FS.writeFile(`/drive_a/${name}`, bytes);
  }
}

// The address's script and speed, checked before the cover offers to play
// (the speed by the game's own rules); what is wrong with each, by name.
async function checkParameters() {
  const faults = [];
  if (scriptName) {
    try {
      script = [checkedScriptName(scriptName), await (await fetchText(scriptName)).text()];
    } catch (error) {
      faults.push(['script', error.message]);
    }
  }
  if (speed !== null) {
    const fault = game.ccall('vornlisk_option_fault', 'string', ['string'], [`--speed\n${speed}`]);
    if (fault) faults.push(['speed', fault]);
  }
  for (const [name, option, value] of [['computer', '--computer', computer.mage], ['level', '--computer-level', computer.level]]) {
    const fault = game.ccall('vornlisk_option_fault', 'string', ['string'], [`${option}\n${value}`]);
    if (fault) faults.push([name, fault]);
  }
  if (roomAddress !== null) {
    const options = [...(computer.mage !== 'none' ? ['--computer', computer.mage] : []), '--room', roomAddress];
    const fault = game.ccall('vornlisk_option_fault', 'string', ['string'], [options.join('\n')]);
    if (fault) faults.push(['room', fault]);
  }
  return faults;
}

function writeScript([name, text]) {
  const parts = name.split('/');
  for (let i = 1; i < parts.length; ++i) {
    const folder = '/' + parts.slice(0, i).join('/');
    if (!game.FS.analyzePath(folder).exists) game.FS.mkdir(folder);
  }
  game.FS.writeFile('/' + name, text);
}

async function start() {
  if (running) return;
  cover.hidden = true;
  ending.hidden = true;
  notice('');
  $('save-recording').disabled = false;
  if (!mute && !sound) {
    sound = openSound(state.recordSound);
    state.soundKind = sound.kind;
  }
  const args = ['--drive-a', '/drive_a'];
  if (speed !== null) args.push('--speed', speed);
  if (mute) args.push('--mute');
  if (computer.mage !== 'none') args.push('--computer', computer.mage, '--computer-level', computer.level);
  if (script) {
    writeScript(script);
    args.push('--script', script[0]);
  }
  if (roomAddress !== null) args.push('--room', roomAddress);
  errorLines = [];
  state.state = 'running';
  pageCalls.scene(0);  // a new game starts outside the duel and the question
  running = game.ccall('vornlisk_run', 'number', ['string'], [args.join('\n')], { async: true });
  gamepads.reset();
  steeredBy = { computer: computer.mage, roomSide: null };
  steer();
  const status = await running;
  running = null;
  if (startNext) {
    startNext = false;
    start();
  } else showEnding(status);
}

function showEnding(status) {
  state.state = 'ended';
  state.status = status;
  state.message = errorLines.map((line) => line.replace(/^vornlisk: /, '')).join('\n');
  $('ending-text').textContent =
    status === 0 ? 'The game has ended.' : status === 1 ? 'The game ended with an error:' : 'The game could not start:';
  $('message').textContent = status === 0 ? '' : state.message;
  ending.hidden = false;
}

function showRefusal(faults) {
  refused = faults.map(([name]) => name);
  state.state = 'refused';
  state.message = faults.map(([, message]) => message).join('\n');
  $('cover-text').textContent = state.message;
  $('without').hidden = false;
}

function coverClicked(event) {
  if (state.state !== 'cover') return;
  event.preventDefault();
  start();
}
cover.addEventListener('click', coverClicked);

// The WebSocket to the room server, one at a time: what it brings goes to
// the game, which waits for it.
let socket = null;
function openSocket(url, subprotocol) {
  const opened = new WebSocket(url, subprotocol);
  opened.binaryType = 'arraybuffer';
  let open = false;
  const ours = () => socket === opened && running;
  opened.onopen = () => {
    open = true;
    if (ours()) callGame('vornlisk_socket_opened');
  };
  opened.onmessage = (event) => {
    if (!ours()) return;
    if (typeof event.data === 'string') callGame('vornlisk_socket_text', event.data);
    else callGame('vornlisk_socket_binary', new Uint8Array(event.data), event.data.byteLength);
  };
  opened.onclose = (event) => {
    if (ours()) callGame('vornlisk_socket_closed', event.code, event.reason, open ? 1 : 0);
    if (socket === opened) socket = null;
  };
  socket = opened;
}

// Calls into the game while it waits for a frame. Not through ccall: while
// the game is suspended ccall takes every call for one that suspends and
// hands back a promise, keeping its arguments on the stack until the game
// ends. Texts go on the stack for the call only.
function callGame(name, ...args) {
  const saved = game.stackSave();
  try {
    const values = args.map((arg) => {
      if (arg instanceof Uint8Array) {
        const at = game.stackAlloc(arg.length);
        game.HEAPU8.set(arg, at);
        return at;
      }
      if (typeof arg !== 'string') return arg;
      const size = game.lengthBytesUTF8(arg) + 1;
      const at = game.stackAlloc(size);
      game.stringToUTF8(arg, at, size);
      return at;
    });
    return game['_' + name](...values);
  } finally {
    game.stackRestore(saved);
    // What the page handed over is taken at once, as in a frame.
    queueMicrotask(wakeIdleGame);
  }
}

// Whom the person's own controls steer in the running game: by the
// computer's mage it was started with, and online by the room's side.
let steeredBy = { computer: 'none', roomSide: null };
function steer() {
  const { controls, pads } = steering(steeredBy);
  whileRunning('vornlisk_steer', controls, pads[0], pads[1]);
}

const whileRunning = (name, ...args) => running && callGame(name, ...args);
const gamepads = new Gamepads(whileRunning);
// A pad that comes in has its buttons looked at from then on, even by a still game.
window.addEventListener('gamepadconnected', wakeIdleGame);
const releaseTouch = setUpTouch({ canvas, root: stage, callGame: whileRunning });

// The game's keys go to the game and not to the page (the arrows and Space
// would scroll it).
window.addEventListener('keydown', (event) => {
  if (state.state === 'cover') return coverClicked(event);
  if (!running) return;
  const flag = (on) => (on ? 1 : 0);
  if (callGame('vornlisk_key_down', event.code, event.key, flag(event.ctrlKey), flag(event.altKey), flag(event.repeat)))
    event.preventDefault();
});

window.addEventListener('keyup', (event) => running && callGame('vornlisk_key_up', event.code));
window.addEventListener('blur', () => {
  releaseTouch();
  if (running) callGame('vornlisk_release_keys');
});

function mouse(event) {
  if (!running) return;
  const rect = canvas.getBoundingClientRect();
  callGame('vornlisk_mouse', event.clientX - rect.left, event.clientY - rect.top, rect.width, rect.height, event.buttons);
}
stage.addEventListener('mousedown', mouse);
window.addEventListener('mousemove', mouse);
window.addEventListener('mouseup', mouse);
stage.addEventListener('contextmenu', (event) => event.preventDefault());

// A hidden tab pauses the game (the browser gives it no frames) and its sound.
document.addEventListener('visibilitychange', () => {
  if (running) callGame('vornlisk_hidden', document.hidden ? 1 : 0);
  if (roomAddress !== null && running) notice(document.hidden ? 'the game is paused while this tab is hidden' : '');
  if (document.hidden) releaseTouch();
  if (document.hidden && running) callGame('vornlisk_release_keys');
  if (!document.hidden && idleOver) wakeIdleGame();
  if (hiddenOnline() && endFrameWait) endFrameWait();
  if (!sound) return;
  if (document.hidden) sound.suspend();
  else sound.resume();
});

function button(id, action) {
  $(id).addEventListener('click', (event) => {
    event.currentTarget.blur();  // so that Space and Enter go to the game
    action();
  });
}
button('screenshot', () => running && callGame('vornlisk_screenshot'));
button('save-recording', () => {
  if (!game) return;
  const text = state.recording();
  // Nothing played yet: the button offers nothing.
  if (text) download('vornlisk-recording.txt', new Blob([text], { type: 'text/plain' }));
});
button('open-recording', () => $('recording-file').click());

// The link to the room, for the other player.
function showRoomLink() {
  if (roomName === null) return;
  const link = new URL(location.pathname, location.href);
  link.searchParams.set('room', roomName);
  if (params.get('server')) link.searchParams.set('server', params.get('server'));
  $('room-url').value = link.href;
  $('room-link').hidden = false;
}
button('play-online', () => {
  if (!game) return;
  roomName = freshRoomName();
  roomAddress = `${roomServer}/${roomName}`;
  showRoomLink();
  history.replaceState(null, '', $('room-url').value);
  if (running) {
    startNext = true;
    callGame('vornlisk_quit');
    return;
  }
  start();
});
button('copy-link', async () => {
  try {
    await navigator.clipboard.writeText($('room-url').value);
    notice('the link is copied: send it to the other player');
  } catch {
    $('room-url').select();
    notice('select the link and copy it: the browser lets the page copy nothing here');
  }
});
showRoomLink();
$('recording-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file || !game) return;
  const text = await file.text();
  // Blank lines and comments are no input: a game of nothing is not played.
  if (!text.split('\n').some((line) => line.trim() !== '' && !line.startsWith('#'))) {
    notice(`${file.name} is empty: there is nothing to play`);
    return;
  }
  script = [file.name.replace(/[^A-Za-z0-9._-]/g, '_') || 'recording.txt', text];
  if (running) {
    startNext = true;
    callGame('vornlisk_quit');
    return;
  }
  start();
});
button('fullscreen', () => stage.requestFullscreen && stage.requestFullscreen());
// After an error the same game would fail the same way: the next is the
// plain game, without the address's script and speed or an opened recording.
button('again', () => {
  if (state.status !== 0) dropParameters(['script', 'speed']);
  start();
});
button('without', () => {
  $('without').hidden = true;
  dropParameters(refused);
  start();
});

// The computer control shows the address's choice; a new one goes into the
// address (so that it can be shared) and starts a new game with it.
for (const [id, key] of [['computer-mage', 'mage'], ['computer-level', 'level']]) {
  const select = $(id);
  if ([...select.options].some((option) => option.value === computer[key])) select.value = computer[key];
  select.addEventListener('change', () => {
    select.blur();  // so that the keys go to the game
    computer[key] = select.value;
    const address = new URL(location.href);
    address.searchParams.set(key === 'mage' ? 'computer' : 'level', select.value);
    history.replaceState(null, '', address);
    if (running) {
      startNext = true;
      callGame('vornlisk_quit');
    } else if (state.state === 'ended') start();
  });
}

layout();
load().then(
  async () => {
    const faults = await checkParameters();
    if (faults.length) return showRefusal(faults);
    state.state = 'cover';
    $('cover-text').textContent = 'Click to play';
  },
  (error) => {
    state.state = 'ended';
    state.message = error.message;
    $('cover-text').textContent = error.message;
  },
);
