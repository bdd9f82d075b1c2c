// vibdesc view: draws the page's data (the JSON that the tool wrote into #vibdesc-data), a card
// per vibrator and a chart per wave. Every number shown is the library's reading as the tool
// wrote it: samples are decoded from their float32 bytes, never parsed from text, and printed
// in the shortest text that reads back to the same float, as `vibdesc dump` prints them.
(function () {
  "use strict";

  const dataElement = document.getElementById("vibdesc-data");
  const DATA = JSON.parse(dataElement.textContent);
  // The text is parsed; the page keeps only what it draws.
  dataElement.remove();

  const SLOT_NAMES = ["Fs48", "Fs24", "Fs12", "Fs8"];
  const SLOT_ALIASES = ["DefaultStrength", "StrongStrength", "MiniStrength", "MicroStrength"];
  // Pixels per sample from which the samples are drawn as points, and from which their values
  // are written beside them.
  const POINTS_FROM = 5;
  const VALUES_FROM = 44;
  // At most this many samples in view are listed as text for a screen reader.
  const LISTED_SAMPLES = 64;
  // The pyramid's finest level sums blocks of 2^MIN_LEVEL samples; a wave shorter than
  // PYRAMID_FROM is summed from its samples each frame.
  const MIN_LEVEL = 4;
  const PYRAMID_FROM = 2048;
  const NAN = 1, POS_INF = 2, NEG_INF = 4;

  // ---- Numbers ----------------------------------------------------------------------------

  const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

  function decodeBytes(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The float32 values of the tool's base64 text (little-endian).
  function decodeFloats(base64) {
    if (!base64) return new Float32Array(0);
    const bytes = decodeBytes(base64);
    if (littleEndian) return new Float32Array(bytes.buffer, 0, bytes.length >> 2);
    const view = new DataView(bytes.buffer);
    const out = new Float32Array(bytes.length >> 2);
    for (let i = 0; i < out.length; i++) out[i] = view.getFloat32(i * 4, true);
    return out;
  }

  function decodeWords(base64) {
    if (!base64) return new Uint32Array(0);
    const bytes = decodeBytes(base64);
    const view = new DataView(bytes.buffer);
    const out = new Uint32Array(bytes.length >> 2);
    for (let i = 0; i < out.length; i++) out[i] = view.getUint32(i * 4, true);
    return out;
  }

  // The next decimal of as many digits away from zero: 1.29 -> 1.30, 9.99 -> 10.0.
  function nextUp(digits, exponent) {
    const d = digits.split("");
    let i = d.length - 1;
    while (i >= 0 && d[i] === "9") d[i--] = "0";
    if (i >= 0) {
      d[i] = String.fromCharCode(d[i].charCodeAt(0) + 1);
      return [d.join(""), exponent];
    }
    return ["1" + d.slice(0, d.length - 1).join(""), exponent + 1];
  }

  function readsBack(digits, exponent, value) {
    const text = digits[0] + "." + digits.slice(1) + "e" + exponent;
    return Math.fround(Number(text)) === value;
  }

  // The shortest text that reads back as exactly the float `value`, as the tool prints it:
  // fixed or exponent form, whichever is shorter (fixed on a tie); "inf", "-inf", "nan".
  function floatText(value) {
    if (value !== value) return "nan";
    if (value === Infinity) return "inf";
    if (value === -Infinity) return "-inf";
    if (value === 0) return 1 / value < 0 ? "-0" : "0";
    const negative = value < 0;
    const a = Math.abs(value);
    let digits = "", lead = 0;
    for (let count = 1; count <= 9; count++) {
      const text = a.toExponential(count - 1);
      const e = text.indexOf("e");
      const nearest = [text.slice(0, e).replace(".", ""), Number(text.slice(e + 1))];
      // At a power of two the gap below the float is half the gap above: where the nearest
      // decimal misses, the one above may still read back.
      const above = nextUp(nearest[0], nearest[1]);
      const found = readsBack(nearest[0], nearest[1], a) ? nearest
                  : readsBack(above[0], above[1], a) ? above : null;
      if (found || count === 9) {
        [digits, lead] = found || nearest;
        break;
      }
    }
    digits = digits.replace(/0+$/, "") || "0";
    const n = digits.length;
    let fixed;
    if (lead >= n - 1) {
      fixed = BigInt(a).toString();  // such a float is exactly the integer it prints as
    } else if (lead >= 0) {
      fixed = digits.slice(0, lead + 1) + "." + digits.slice(lead + 1);
    } else {
      fixed = "0." + "0".repeat(-lead - 1) + digits;
    }
    const scientific = digits[0] + (n > 1 ? "." + digits.slice(1) : "") + "e" +
                       (lead < 0 ? "-" : "+") + String(Math.abs(lead)).padStart(2, "0");
    const shortest = fixed.length <= scientific.length ? fixed : scientific;
    return negative ? "-" + shortest : shortest;
  }

  // A sample's time at the vibrator's SAMPLE_RATE, as the library read it.
  function timeText(index, rate) {
    if (!(rate > 0)) return "no time: SAMPLE_RATE is " + rate;
    const ms = index * 1000 / rate;
    return Number(ms.toPrecision(7)).toString() + " ms";
  }

  function count(n, one, many) {
    return n + " " + (n === 1 ? one : many);
  }

  // ---- Waves and their envelope pyramid ----------------------------------------------------

  // One wave: decoded when first drawn, its base64 text dropped then. A wave of many samples
  // gets a pyramid of min/max summaries, each level halving the one below, computed once.
  class Wave {
    constructor(json) {
      this.json = json;
      this.n = json.n;
      this.lo = json.lo;
      this.hi = json.hi;
      this.bad = json.bad;
      this.samplesCache = null;
      this.levels = null;
    }
    get samples() {
      if (!this.samplesCache) {
        this.samplesCache = decodeFloats(this.json.d);
        this.json.d = null;
        if (this.n >= PYRAMID_FROM) this.buildLevels();
      }
      return this.samplesCache;
    }
    buildLevels() {
      const s = this.samplesCache;
      this.levels = [];
      const block = 1 << MIN_LEVEL;
      let count = Math.ceil(s.length / block);
      let min = new Float32Array(count), max = new Float32Array(count);
      let flags = new Uint8Array(count);
      for (let b = 0; b < count; b++) {
        let lo = Infinity, hi = -Infinity, f = 0;
        const end = Math.min(s.length, (b + 1) * block);
        for (let i = b * block; i < end; i++) {
          const v = s[i];
          if (v - v === 0) {
            if (v < lo) lo = v;
            if (v > hi) hi = v;
          } else {
            f |= v !== v ? NAN : v > 0 ? POS_INF : NEG_INF;
          }
        }
        min[b] = lo; max[b] = hi; flags[b] = f;
      }
      this.levels.push({min, max, flags});
      while (count > 1) {
        const next = Math.ceil(count / 2);
        const nmin = new Float32Array(next), nmax = new Float32Array(next);
        const nflags = new Uint8Array(next);
        for (let b = 0; b < next; b++) {
          const x = 2 * b, y = Math.min(2 * b + 1, count - 1);
          nmin[b] = Math.min(min[x], min[y]);
          nmax[b] = Math.max(max[x], max[y]);
          nflags[b] = flags[x] | flags[y];
        }
        min = nmin; max = nmax; flags = nflags; count = next;
        this.levels.push({min, max, flags});
      }
    }
    // The finite minimum and maximum of samples [a, b) and the marks of those that are not
    // finite, from the largest aligned blocks that fit and the single samples at the edges.
    summary(a, b, out) {
      const s = this.samples;
      let lo = Infinity, hi = -Infinity, f = 0, i = a;
      const levels = this.levels;
      while (i < b) {
        if (levels && (i & ((1 << MIN_LEVEL) - 1)) === 0 && b - i >= (1 << MIN_LEVEL)) {
          let k = MIN_LEVEL;
          while (k + 1 - MIN_LEVEL < levels.length && k + 1 < 31 &&
                 (i & ((1 << (k + 1)) - 1)) === 0 && b - i >= (1 << (k + 1))) {
            k++;
          }
          const level = levels[k - MIN_LEVEL], j = i >> k;
          if (level.min[j] < lo) lo = level.min[j];
          if (level.max[j] > hi) hi = level.max[j];
          f |= level.flags[j];
          i += 1 << k;
        } else {
          const v = s[i++];
          if (v - v === 0) {
            if (v < lo) lo = v;
            if (v > hi) hi = v;
          } else {
            f |= v !== v ? NAN : v > 0 ? POS_INF : NEG_INF;
          }
        }
      }
      out.lo = lo; out.hi = hi; out.flags = f;
      return out;
    }
  }

  // ---- The data as the page holds it -------------------------------------------------------

  function readingOf(json) {
    if (!json) return null;
    const header = {};
    for (const [name, value] of json.header) header[name] = value;
    return {
      json,
      header,
      slots: json.slots.map((slot) => ({
        lengths: slot.lengths,
        waves: slot.waves.map((w) => new Wave(w)),
      })),
    };
  }

  const vibrators = DATA.vibrators.map((v, i) => {
    const entry = {
      i,
      label: v.label,
      type: v.type,
      compare: DATA.compare,
      old: DATA.compare ? readingOf(v.old) : null,
      now: readingOf(DATA.compare ? v.new : v.reading),
      number: DATA.compare ? (v.newNumber || v.oldNumber) : v.number,
      oldNumber: v.oldNumber,
      newNumber: v.newNumber,
      moved: !!v.moved,
      waveDiffs: v.waves || {},
      changes: [],
      card: null,
      rendered: false,
      charts: [],
    };
    entry.shown = entry.now || entry.old;
    entry.status = !DATA.compare ? "" : !entry.now ? "removed" : !entry.old ? "added" : "";
    return entry;
  });
  const changes = DATA.changes || [];
  for (const change of changes) {
    const v = vibrators[change.pair];
    v.changes.push(change);
    if (!v.status) v.status = change.kind === "moved" && v.changes.length === 1 ? "moved" : "changed";
    else if (v.status === "moved" && change.kind !== "moved") v.status = "changed";
  }

  function el(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes || {})) {
      if (value === null || value === undefined || value === false) continue;
      if (key === "class") node.className = value;
      else if (key === "text") node.textContent = value;
      else node.setAttribute(key, value === true ? "" : value);
    }
    for (const child of children) {
      if (child !== null && child !== undefined) {
        node.append(child instanceof Node ? child : String(child));
      }
    }
    return node;
  }

  function address(v, slot, wave) {
    let text = "#" + encodeURIComponent(v.label);
    if (slot !== undefined) text += "/" + SLOT_NAMES[slot] + "/" + (wave + 1);
    return text;
  }

  function valueText(value) {
    return typeof value === "string" ? value : JSON.stringify(value);
  }

  // Whether a change of the vibrator names the path (a member, "lraParas"/"F0", ...).
  function changedAt(v, ...path) {
    return v.changes.find((c) => path.every((part, k) => c.path[k] === part) &&
                                 c.path.length === path.length);
  }

  // ---- Colours, read from the style so that light and dark follow the system --------------

  let colours = null;
  function readColours() {
    const style = getComputedStyle(document.documentElement);
    const get = (name) => style.getPropertyValue(name).trim();
    colours = {
      trace: get("--trace"), old: get("--trace-old"), bad: get("--bad"), diff: get("--diff"),
      diffMark: get("--diff-mark"), zero: get("--zero"), fg: get("--fg"), muted: get("--muted"),
      select: get("--select"), added: get("--added"), removed: get("--removed"),
    };
  }
  readColours();

  // ---- A chart ------------------------------------------------------------------------------

  const allCharts = [];

  class Chart {
    constructor(v, slot, index, traces, diff, scale, group) {
      this.v = v;
      this.slot = slot;
      this.index = index;
      this.traces = traces;  // [{wave, colour}], the old reading first
      this.diff = diff;      // the changed wave's runs or edits, or null
      this.scale = scale;    // [lo, hi] of the vibrator's waves
      this.group = group;    // the charts of its slot
      this.n = Math.max(...traces.map((t) => t.wave.n), 0);
      this.start = 0;
      this.span = Math.max(this.n, 1);
      this.cursor = -1;
      this.selection = null;
      this.pending = false;
      this.summaryScratch = {lo: 0, hi: 0, flags: 0};
      this.build();
      allCharts.push(this);
    }

    get shownWave() {
      return this.traces[this.traces.length - 1].wave;
    }

    build() {
      const v = this.v;
      const wave = this.shownWave;
      const rate = v.shown.header.sampleRate;
      const lengths = (this.traces[this.traces.length - 1].lengths);
      const length = lengths && this.index < lengths.length ? floatText(lengths[this.index]) : null;
      const name = SLOT_NAMES[this.slot] + " wave " + (this.index + 1);
      const parts = [count(wave.n, "sample", "samples")];
      if (wave.lo !== null) parts.push(floatText(wave.lo) + " to " + floatText(wave.hi));
      if (wave.bad > 0) parts.push(wave.bad + " not finite");
      if (length !== null) parts.push("LENGTH " + length);
      if (rate > 0 && wave.n > 0) parts.push("lasts " + timeText(wave.n, rate));
      const summary = parts.join(" · ");
      this.figure = el("figure", {class: "chart", "data-slot": this.slot, "data-wave": this.index,
                                  id: "w-" + v.i + "-" + this.slot + "-" + this.index});
      this.canvas = el("canvas", {
        tabindex: "0", role: "img",
        "aria-label": name + " of " + v.label + ": " + summary,
        "aria-roledescription": "waveform chart",
      });
      this.readout = el("output", {class: "readout", "aria-live": "polite"});
      this.listed = el("ol", {class: "sr-only samples", "aria-label": "samples in view"});
      const caption = el("figcaption", {},
                         el("a", {href: address(v, this.slot, this.index), class: "address"}, name),
                         el("span", {class: "caption"}, summary));
      this.figure.append(caption, this.canvas, this.readout, this.listed);
      if (this.diff && this.diff.text) {
        this.figure.append(el("div", {class: "diffline"}, this.diff.text));
      }
      if (this.diff && this.diff.kind) this.figure.classList.add(this.diff.kind);
      this.figure.chart = this;
      this.listen();
    }

    // The view: samples [start, start + span) across the canvas' width.
    setView(start, span, fromGroup) {
      const n = Math.max(this.n, 1);
      span = Math.min(Math.max(span, 1), n);
      start = Math.min(Math.max(start, 0), n - span);
      this.start = start;
      this.span = span;
      this.requestDraw();
      if (!fromGroup && this.group.linked) {
        for (const other of this.group.charts) {
          if (other !== this) other.setView(start, span, true);
        }
      }
    }

    zoom(factor, atX) {
      const width = this.canvas.clientWidth || 1;
      const fraction = atX === undefined ? 0.5 : atX / width;
      const anchor = this.start + fraction * this.span;
      const n = Math.max(this.n, 1);
      const span = Math.min(Math.max(this.span / factor, 1), n);
      let start = anchor - fraction * span;
      // A cursor in view stays in view, down to a single sample.
      const cursor = this.cursor;
      if (cursor >= this.start && cursor < this.start + this.span) {
        start = Math.max(Math.min(start, cursor), cursor + 1 - span);
      }
      this.setView(start, span);
    }

    pan(samples) {
      this.setView(this.start + samples, this.span);
    }

    reset() {
      this.setView(0, Math.max(this.n, 1));
    }

    indexAt(x) {
      const width = this.canvas.clientWidth || 1;
      return Math.floor(this.start + (x / width) * this.span);
    }

    setCursor(index) {
      if (this.n === 0) return;
      index = Math.min(Math.max(index, 0), this.n - 1);
      this.cursor = index;
      // The cursor stays in view.
      if (index < this.start) this.setView(index, this.span);
      else if (index >= this.start + this.span) this.setView(index - this.span + 1, this.span);
      this.requestDraw();
      this.showReadout();
    }

    // The sample under the cursor, read from the samples themselves.
    showReadout() {
      const i = this.cursor;
      if (i < 0) {
        this.readout.textContent = "";
        return;
      }
      const rate = this.v.shown.header.sampleRate;
      const parts = ["sample " + i];
      let value = null;
      const [first, second] = this.traces;
      if (this.traces.length === 2) {
        const oldText = i < first.wave.n ? floatText(first.wave.samples[i]) : "none";
        const newText = i < second.wave.n ? floatText(second.wave.samples[i]) : "none";
        value = newText;
        parts.push(oldText === newText ? newText : "old " + oldText + " → new " + newText);
      } else {
        value = i < first.wave.n ? floatText(first.wave.samples[i]) : "none";
        parts.push(value);
      }
      parts.push(timeText(i, rate));
      this.readout.textContent = parts.join(" · ");
      this.readout.dataset.index = String(i);
      this.readout.dataset.value = value;
    }

    requestDraw() {
      if (this.pending) return;
      this.pending = true;
      requestAnimationFrame(() => {
        this.pending = false;
        this.draw();
      });
    }

    listen() {
      const canvas = this.canvas;
      const pointers = new Map();
      let drag = null, pinch = null;
      canvas.addEventListener("pointerdown", (event) => {
        canvas.focus({preventScroll: true});
        canvas.setPointerCapture(event.pointerId);
        pointers.set(event.pointerId, event.offsetX);
        if (pointers.size === 2) {
          const [a, b] = [...pointers.values()];
          pinch = {distance: Math.abs(a - b) || 1, span: this.span, start: this.start,
                   centre: (a + b) / 2};
          drag = null;
        } else {
          drag = {x: event.offsetX, start: this.start, select: event.shiftKey};
          if (drag.select) this.selection = [event.offsetX, event.offsetX];
        }
      });
      canvas.addEventListener("pointermove", (event) => {
        if (pointers.has(event.pointerId)) pointers.set(event.pointerId, event.offsetX);
        if (pinch && pointers.size === 2) {
          const [a, b] = [...pointers.values()];
          const factor = (Math.abs(a - b) || 1) / pinch.distance;
          const width = canvas.clientWidth || 1;
          const anchor = pinch.start + (pinch.centre / width) * pinch.span;
          const span = pinch.span / factor;
          this.setView(anchor - (pinch.centre / width) * span, span);
          return;
        }
        if (drag && drag.select) {
          this.selection[1] = event.offsetX;
          this.requestDraw();
        } else if (drag) {
          const width = canvas.clientWidth || 1;
          this.setView(drag.start - ((event.offsetX - drag.x) / width) * this.span, this.span);
        }
        this.setCursor(this.indexAt(event.offsetX));
      });
      const end = (event) => {
        pointers.delete(event.pointerId);
        if (pointers.size < 2) pinch = null;
        if (drag && drag.select && this.selection) {
          const a = this.indexAt(Math.min(...this.selection));
          const b = this.indexAt(Math.max(...this.selection)) + 1;
          this.selection = null;
          if (b - a >= 1 && Math.abs(drag.x - event.offsetX) > 3) this.setView(a, b - a);
          this.requestDraw();
        }
        drag = null;
      };
      canvas.addEventListener("pointerup", end);
      canvas.addEventListener("pointercancel", end);
      canvas.addEventListener("pointerleave", () => {
        if (!drag) {
          this.cursor = -1;
          this.showReadout();
          this.requestDraw();
        }
      });
      // The wheel zooms a chart that has the focus (or with Ctrl, as a touchpad's pinch
      // comes); elsewhere it scrolls the page.
      canvas.addEventListener("wheel", (event) => {
        if (document.activeElement !== canvas && !event.ctrlKey) return;
        event.preventDefault();
        if (Math.abs(event.deltaX) > Math.abs(event.deltaY)) {
          this.pan((event.deltaX / (canvas.clientWidth || 1)) * this.span);
        } else {
          this.zoom(Math.exp(-event.deltaY * 0.002), event.offsetX);
        }
      }, {passive: false});
      canvas.addEventListener("keydown", (event) => {
        const step = Math.max(1, this.span / 8);
        let handled = true;
        if (event.key === "+" || event.key === "=") this.zoom(2, this.cursorX());
        else if (event.key === "-" || event.key === "_") this.zoom(0.5, this.cursorX());
        else if (event.key === "0") this.reset();
        else if (event.key === "ArrowLeft" && event.shiftKey) this.setCursor(this.cursorOr() - 1);
        else if (event.key === "ArrowRight" && event.shiftKey) this.setCursor(this.cursorOr() + 1);
        else if (event.key === "ArrowLeft") this.pan(-step);
        else if (event.key === "ArrowRight") this.pan(step);
        else if (event.key === "Home") this.setCursor(0);
        else if (event.key === "End") this.setCursor(this.n - 1);
        else handled = false;
        if (handled) event.preventDefault();
      });
      canvas.addEventListener("focus", () => {
        if (this.cursor < 0 && this.n > 0) {
          this.cursor = Math.floor(this.start);
          this.showReadout();
          this.requestDraw();
        }
      });
    }

    cursorOr() {
      return this.cursor >= 0 ? this.cursor : Math.floor(this.start);
    }

    cursorX() {
      if (this.cursor < 0 || this.cursor < this.start || this.cursor >= this.start + this.span) {
        return undefined;
      }
      return ((this.cursor + 0.5 - this.start) / this.span) * (this.canvas.clientWidth || 1);
    }

    draw() {
      const canvas = this.canvas;
      const ratio = window.devicePixelRatio || 1;
      const width = canvas.clientWidth, height = canvas.clientHeight;
      if (width === 0 || height === 0) return;
      if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
        canvas.width = Math.round(width * ratio);
        canvas.height = Math.round(height * ratio);
      }
      const ctx = canvas.getContext("2d");
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      ctx.clearRect(0, 0, width, height);
      const [lo, hi] = this.scale;
      const top = 10, bottom = height - 10;
      const y = (v) => bottom - ((v - lo) / (hi - lo)) * (bottom - top);
      const pxPerSample = width / this.span;
      const xOf = (i) => (i + 0.5 - this.start) * pxPerSample;

      // The zero line.
      ctx.strokeStyle = colours.zero;
      ctx.lineWidth = 1;
      ctx.beginPath();
      ctx.moveTo(0, Math.round(y(0)) + 0.5);
      ctx.lineTo(width, Math.round(y(0)) + 0.5);
      ctx.stroke();

      this.drawDiff(ctx, width, height, xOf, pxPerSample);
      const marks = [];
      for (const trace of this.traces) {
        if (trace.wave.n === 0) continue;
        if (pxPerSample < 1) this.drawEnvelope(ctx, trace, width, y, marks);
        else this.drawLines(ctx, trace, width, y, xOf, pxPerSample, marks);
      }
      // Samples that are not finite, where they stand: never drawn as numbers.
      ctx.fillStyle = colours.bad;
      ctx.strokeStyle = colours.bad;
      ctx.font = "11px system-ui, sans-serif";
      for (const [x, flags] of marks) {
        ctx.fillRect(Math.floor(x), 0, Math.max(1, Math.min(3, pxPerSample)), 4);
        ctx.fillRect(Math.floor(x), height - 4, Math.max(1, Math.min(3, pxPerSample)), 4);
        if (pxPerSample >= 24) {
          const label = flags & NAN ? "nan" : flags & POS_INF ? "inf" : "-inf";
          ctx.fillText(label, x + 2, flags & NEG_INF && !(flags & POS_INF) ? height - 6 : 14);
        }
      }
      if (this.cursor >= 0 && this.cursor >= this.start - 1 && this.cursor <= this.start + this.span) {
        ctx.strokeStyle = colours.fg;
        ctx.globalAlpha = 0.5;
        ctx.beginPath();
        const x = Math.round(xOf(this.cursor)) + 0.5;
        ctx.moveTo(x, 0);
        ctx.lineTo(x, height);
        ctx.stroke();
        ctx.globalAlpha = 1;
      }
      if (this.selection) {
        ctx.fillStyle = colours.select;
        const a = Math.min(...this.selection), b = Math.max(...this.selection);
        ctx.fillRect(a, 0, b - a, height);
      }
      this.listVisible();
    }

    // The samples that differ from the other reading: runs of one length's waves, or the
    // alignment's edits for waves of two lengths.
    drawDiff(ctx, width, height, xOf, pxPerSample) {
      const diff = this.diff;
      if (!diff || (!diff.runs && !diff.edits)) return;
      const first = Math.floor(this.start), last = Math.ceil(this.start + this.span);
      ctx.fillStyle = colours.diff;
      if (diff.runs) {
        const runs = diff.runs;
        // Runs are in index order: start at the first that may reach into the view.
        let lo = 0, hi = runs.length / 2;
        while (lo < hi) {
          const mid = (lo + hi) >> 1;
          if (runs[2 * mid] + runs[2 * mid + 1] <= first) lo = mid + 1;
          else hi = mid;
        }
        for (let r = lo; r < runs.length / 2 && runs[2 * r] <= last; r++) {
          const a = xOf(runs[2 * r]) - pxPerSample / 2;
          const b = xOf(runs[2 * r] + runs[2 * r + 1] - 1) + pxPerSample / 2;
          ctx.fillRect(a, 0, Math.max(1, b - a), height);
        }
      } else {
        const edits = diff.edits;
        for (let e = 0; e < edits.length; e += 3) {
          const kind = edits[e];
          const at = kind === 0 ? edits[e + 1] : edits[e + 2];
          if (at < first - 1 || at > last) continue;
          ctx.fillStyle = kind === 0 ? colours.removed : kind === 1 ? colours.added : colours.diff;
          ctx.globalAlpha = kind === 2 ? 1 : 0.35;
          const a = xOf(at) - pxPerSample / 2;
          ctx.fillRect(a, 0, Math.max(1, pxPerSample), height);
          ctx.globalAlpha = 1;
        }
      }
    }

    drawEnvelope(ctx, trace, width, y, marks) {
      const wave = trace.wave;
      const out = this.summaryScratch;
      const samplesPerPixel = this.span / width;
      ctx.fillStyle = trace.colour;
      for (let x = 0; x < width; x++) {
        const a = Math.max(0, Math.floor(this.start + x * samplesPerPixel));
        const b = Math.min(wave.n, Math.floor(this.start + (x + 1) * samplesPerPixel));
        if (b <= a) continue;
        wave.summary(a, b, out);
        if (out.lo <= out.hi) {
          const top = y(out.hi), bottom = y(out.lo);
          ctx.fillRect(x, top, 1, Math.max(1, bottom - top));
        }
        if (out.flags) marks.push([x, out.flags]);
      }
    }

    drawLines(ctx, trace, width, y, xOf, pxPerSample, marks) {
      const s = trace.wave.samples;
      const first = Math.max(0, Math.floor(this.start) - 1);
      const last = Math.min(s.length - 1, Math.ceil(this.start + this.span) + 1);
      ctx.strokeStyle = trace.colour;
      ctx.fillStyle = trace.colour;
      ctx.lineWidth = 1.5;
      ctx.beginPath();
      let open = false;
      for (let i = first; i <= last; i++) {
        const v = s[i];
        if (v - v !== 0) {
          marks.push([xOf(i) - 1, v !== v ? NAN : v > 0 ? POS_INF : NEG_INF]);
          open = false;
          continue;
        }
        if (open) ctx.lineTo(xOf(i), y(v));
        else ctx.moveTo(xOf(i), y(v));
        open = true;
      }
      ctx.stroke();
      if (pxPerSample >= POINTS_FROM) {
        for (let i = first; i <= last; i++) {
          const v = s[i];
          if (v - v !== 0) continue;
          ctx.beginPath();
          ctx.arc(xOf(i), y(v), 2.5, 0, 2 * Math.PI);
          ctx.fill();
        }
      }
      if (pxPerSample >= VALUES_FROM && trace === this.traces[this.traces.length - 1]) {
        ctx.fillStyle = colours.fg;
        ctx.font = "11px system-ui, sans-serif";
        ctx.textAlign = "center";
        for (let i = first; i <= last; i++) {
          const v = s[i];
          if (v - v !== 0) continue;
          const at = y(v);
          ctx.fillText(floatText(v), xOf(i), at < 22 ? at + 14 : at - 6);
        }
        ctx.textAlign = "start";
      }
    }

    // The samples in view as text, once few enough are: what a screen reader reads of the
    // chart zoomed in.
    listVisible() {
      const first = Math.max(0, Math.floor(this.start));
      const last = Math.min(this.n, Math.ceil(this.start + this.span));
      const key = first + ":" + last;
      if (this.listedKey === key) return;
      this.listedKey = key;
      this.listed.textContent = "";
      if (last - first > LISTED_SAMPLES) return;
      const wave = this.shownWave;
      for (let i = first; i < last && i < wave.n; i++) {
        this.listed.append(el("li", {"data-index": i}, "sample " + i + ": " + floatText(wave.samples[i])));
      }
    }
  }

  // ---- Cards ------------------------------------------------------------------------------

  // The amplitude scale that every wave of a vibrator shares (both readings when compared), as
  // plot draws them: from the least finite sample to the largest, zero included.
  function scaleOf(v) {
    let lo = 0, hi = 0;
    for (const reading of [v.old, v.now]) {
      if (!reading) continue;
      for (const slot of reading.slots) {
        for (const wave of slot.waves) {
          if (wave.lo !== null && wave.lo < lo) lo = wave.lo;
          if (wave.hi !== null && wave.hi > hi) hi = wave.hi;
        }
      }
    }
    if (lo === hi) return [-1, 1];
    const pad = (hi - lo) * 0.05;
    return [lo - pad, hi + pad];
  }

  function numbersText(values, limit) {
    const shown = [];
    for (let i = 0; i < values.length && i < limit; i++) shown.push(floatText(values[i]));
    return shown.join(", ") + (values.length > limit ? ", … (" + (values.length - limit) + " more)" : "");
  }

  // A number list: its count, its first numbers, all of them on demand.
  function numbersCell(count, base64) {
    const cell = el("td", {class: "num"});
    const values = decodeFloats(base64);
    const box = el("div", {class: "numbers"}, numbersText(values, 32));
    cell.append(el("span", {}, count + ": "), box);
    if (values.length > 32) {
      const more = el("button", {type: "button"}, "show all " + values.length);
      more.addEventListener("click", () => {
        box.textContent = numbersText(values, values.length);
        more.remove();
      });
      cell.append(more);
    }
    return cell;
  }

  function headerTable(v) {
    const reading = v.shown;
    const table = el("table", {class: "header"}, el("caption", {}, "Header"));
    for (const [name, value] of reading.json.header) {
      const row = el("tr", {"data-member": name}, el("th", {scope: "row"}, name));
      const cell = el("td", {}, valueText(value));
      const change = v.old && v.now ? changedAt(v, name) : null;
      if (change) {
        cell.className = "changed";
        const before = v.old.header[name];
        cell.textContent = "";
        cell.append(el("span", {class: "old"}, valueText(before)), " → ", valueText(value));
        cell.dataset.value = valueText(value);
      }
      row.append(cell);
      table.append(row);
    }
    return table;
  }

  function lraTable(v) {
    const reading = v.shown;
    const table = el("table", {class: "lra"}, el("caption", {}, "LRA"));
    if (reading.json.lra.length === 0) table.append(el("tr", {}, el("td", {class: "empty"}, "none")));
    const oldValues = v.old ? Object.fromEntries(v.old.json.lra) : {};
    for (const [key, value] of reading.json.lra) {
      const row = el("tr", {"data-key": key}, el("th", {scope: "row"}, key));
      const cell = el("td", {class: "num"}, value);
      if (v.old && v.now && changedAt(v, "lraParas", key)) {
        cell.className = "num changed";
        cell.textContent = "";
        cell.append(el("span", {class: "old"}, oldValues[key] || "none"), " → ", value);
      }
      row.append(cell);
      table.append(row);
    }
    return table;
  }

  function boundaryTable(v) {
    const reading = v.shown;
    const table = el("table", {class: "boundary"}, el("caption", {}, "BOUNDARY"));
    if (reading.json.boundary.length === 0) {
      table.append(el("tr", {}, el("td", {class: "empty"}, "none")));
    }
    for (const [key, n, base64] of reading.json.boundary) {
      const cell = numbersCell(n, base64);
      if (v.old && v.now && changedAt(v, "boundaryParas", key)) cell.classList.add("changed");
      table.append(el("tr", {"data-key": key}, el("th", {scope: "row"}, key), cell));
    }
    return table;
  }

  function awaveTable(v) {
    const reading = v.shown;
    const table = el("table", {class: "awave"}, el("caption", {}, "AWAVE"));
    const waveNum = el("td", {class: "num"}, String(reading.json.waveNum));
    if (reading.json.mismatch) {
      const m = reading.json.mismatch;
      waveNum.append(el("span", {class: "mismatch"}, " (the fullest slot, " + SLOT_NAMES[m.slot] +
                                                   ", has " + count(m.waves, "wave", "waves") + ")"));
    }
    if (v.old && v.now && changedAt(v, "aWaveDesc", "waveNum")) waveNum.classList.add("changed");
    table.append(el("tr", {"data-member": "waveNum"}, el("th", {scope: "row"}, "waveNum"), waveNum));
    const freq = numbersCell(reading.json.freq[0], reading.json.freq[1]);
    if (v.old && v.now && changedAt(v, "aWaveDesc", "aWaveFreq")) freq.classList.add("changed");
    table.append(el("tr", {"data-member": "aWaveFreq"}, el("th", {scope: "row"}, "aWaveFreq"), freq));
    return table;
  }

  function waveDiffOf(v, slot, index) {
    if (!v.old || !v.now) return null;
    const path = ["aWaveDesc", "waveParas", String(slot), String(index)];
    const change = changedAt(v, ...path);
    if (!change) return null;
    const diff = {kind: change.kind, text: change.text.slice(v.label.length + 2)};
    const json = v.waveDiffs[slot + "/" + index];
    if (json && json.runs !== undefined) diff.runs = decodeWords(json.runs);
    if (json && json.edits !== undefined) diff.edits = decodeWords(json.edits);
    return diff;
  }

  function slotSection(v, slot, scale) {
    const section = el("section", {class: "slot", "data-slot": slot});
    const oldSlot = v.old ? v.old.slots[slot] : null;
    const nowSlot = v.now ? v.now.slots[slot] : null;
    const waves = Math.max(oldSlot ? oldSlot.waves.length : 0, nowSlot ? nowSlot.waves.length : 0);
    const group = {charts: [], linked: false};
    const heading = el("h4", {}, el("span", {}, SLOT_NAMES[slot] + " / " + SLOT_ALIASES[slot] + ": " +
                                              count(waves, "wave", "waves")));
    const mismatch = v.shown.json.mismatch;
    if (mismatch && mismatch.slot === slot) {
      section.classList.add("mismatched");
      heading.append(el("span", {class: "mismatch"}, "WAVE_NUM is " + v.shown.json.waveNum));
    }
    if (waves > 1) {
      const box = el("input", {type: "checkbox"});
      box.addEventListener("change", () => {
        group.linked = box.checked;
        if (group.linked && group.charts.length) {
          const lead = document.activeElement && document.activeElement.closest("figure.chart");
          const from = lead && lead.chart && group.charts.includes(lead.chart) ? lead.chart : group.charts[0];
          from.setView(from.start, from.span);
        }
      });
      heading.append(el("label", {}, box, " zoom and pan this slot's waves together"));
    }
    section.append(heading);
    if (waves === 0) {
      section.append(el("p", {class: "empty"}, "no waves"));
      return section;
    }
    const grid = el("div", {class: "waves"});
    const empty = new Wave({n: 0, d: "", lo: null, hi: null, bad: 0});
    const lengthsOf = (s) => (s ? decodeFloats(s.lengths[1]) : null);
    const oldLengths = lengthsOf(oldSlot), nowLengths = lengthsOf(nowSlot);
    for (let i = 0; i < waves; i++) {
      const traces = [];
      if (v.old && v.now) {
        traces.push({wave: oldSlot && i < oldSlot.waves.length ? oldSlot.waves[i] : empty,
                     colour: colours.old, lengths: oldLengths});
      }
      const shown = nowSlot || oldSlot;
      const lengths = nowSlot ? nowLengths : oldLengths;
      traces.push({wave: shown && i < shown.waves.length ? shown.waves[i] : empty,
                   colour: v.old && !v.now ? colours.old : colours.trace, lengths});
      let diff = waveDiffOf(v, slot, i);
      if (v.old && v.now && !diff) {
        const added = !oldSlot || i >= oldSlot.waves.length;
        const removed = !nowSlot || i >= nowSlot.waves.length;
        if (added || removed) {
          const change = changedAt(v, "aWaveDesc", "waveParas", String(slot), String(i));
          diff = {kind: added ? "added" : "removed",
                  text: change ? change.text.slice(v.label.length + 2) : ""};
        }
      }
      const chart = new Chart(v, slot, i, traces, diff, scale, group);
      group.charts.push(chart);
      v.charts.push(chart);
      grid.append(chart.figure);
    }
    section.append(grid);
    return section;
  }

  function cardTitle(v) {
    const title = el("h3", {}, el("a", {href: address(v)}, v.number + ". " + v.label));
    if (v.status) title.append(el("span", {class: "badge " + v.status}, v.status));
    return title;
  }

  function renderCard(v) {
    if (v.rendered) return;
    v.rendered = true;
    const card = v.card;
    card.classList.remove("placeholder");
    card.style.minHeight = "";
    card.textContent = "";
    card.append(cardTitle(v));
    if (DATA.compare) {
      if (v.moved) {
        card.append(el("p", {class: "banner"}, "vibrator moved from " + v.oldNumber + " to " + v.newNumber));
      }
      if (v.status === "removed") card.append(el("p", {class: "banner error"}, "vibrator removed: OLD's reading"));
      if (v.status === "added") card.append(el("p", {class: "banner"}, "vibrator added"));
      if (v.changes.length) {
        const list = el("ul", {class: "changes"});
        for (const change of v.changes) list.append(el("li", {}, change.text));
        card.append(list);
      }
    }
    card.append(el("div", {class: "tables"}, headerTable(v), lraTable(v), boundaryTable(v), awaveTable(v)));
    const scale = scaleOf(v);
    const slots = Math.max(v.now ? v.now.slots.length : 0, v.old ? v.old.slots.length : 0);
    for (let slot = 0; slot < slots; slot++) card.append(slotSection(v, slot, scale));
    for (const chart of v.charts) chart.requestDraw();
  }

  // ---- The page ---------------------------------------------------------------------------

  const names = DATA.files.map((f) => f.name);
  const nav = el("nav", {id: "index", "aria-label": "vibrators"});
  const main = el("main", {id: "main"});
  document.body.append(el("a", {class: "skip", href: "#main"}, "skip to the vibrators"), nav, main);

  nav.append(el("h1", {}, DATA.compare ? names[0] + " → " + names[1] : names[0]));
  const search = el("input", {type: "search", id: "search", placeholder: "TYPE", autocomplete: "off",
                              "aria-controls": "vibrator-list"});
  nav.append(el("label", {for: "search"}, "Search by TYPE"), search);
  const found = el("p", {class: "count", "aria-live": "polite"});
  const list = el("ol", {id: "vibrator-list"});
  nav.append(found, list);

  for (const v of vibrators) {
    const reading = v.shown;
    const detail = [reading.header.platform, reading.header.sampleRate + " Hz"].filter((x) => x).join(", ");
    v.link = el("a", {href: address(v), "data-label": v.label},
                v.number + ". " + v.label, v.status ? " " : null,
                v.status ? el("span", {class: "badge " + v.status}, v.status) : null,
                el("br"), el("small", {}, detail));
    v.item = el("li", {}, v.link);
    list.append(v.item);
  }
  function filter() {
    const words = search.value.trim().toLowerCase();
    let shown = 0;
    for (const v of vibrators) {
      const match = !words || v.type.toLowerCase().includes(words) || v.label.toLowerCase().includes(words);
      v.item.hidden = !match;
      if (match) shown++;
    }
    found.textContent = shown + " of " + count(vibrators.length, "vibrator", "vibrators");
  }
  search.addEventListener("input", filter);
  search.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    const first = vibrators.find((v) => !v.item.hidden);
    if (first) location.hash = address(first);
  });
  filter();

  const header = el("header", {});
  header.append(el("h2", {}, DATA.compare ? "vibdesc view: " + names[0] + " → " + names[1]
                                          : "vibdesc view: " + names[0]));
  header.append(el("p", {}, count(vibrators.length, "vibrator", "vibrators") +
                             (DATA.compare ? " (old in orange, new in blue)" : "") +
                             ". In a chart: ", el("kbd", {}, "+"), " ", el("kbd", {}, "-"),
                   " or the wheel zoom, a drag pans, ", el("kbd", {}, "Shift"), " and a drag zooms into a range, ",
                   el("kbd", {}, "←"), " ", el("kbd", {}, "→"), " pan, ", el("kbd", {}, "Shift"), " and ",
                   el("kbd", {}, "←"), " ", el("kbd", {}, "→"), " move the cursor, ", el("kbd", {}, "0"), " resets."));
  for (const file of DATA.files) {
    if (file.failure) header.append(el("p", {class: "banner error"}, file.name + ": " + file.failure));
    if (file.stopped) header.append(el("p", {class: "banner"}, file.name + ": " + DATA.stoppedMessage));
  }
  const notFound = el("p", {class: "banner error", hidden: true, role: "alert"});
  header.append(notFound);
  main.append(header);

  if (DATA.compare) {
    const section = el("section", {id: "changes", "aria-label": "changes"});
    section.append(el("h2", {}, changes.length ? count(changes.length, "change", "changes")
                                               : "The two files read the same"));
    const ol = el("ol", {});
    for (const change of changes) {
      const v = vibrators[change.pair];
      const path = change.path;
      const wave = path.length === 4 && (path[1] === "waveParas" || path[1] === "waveLengths");
      const href = wave ? address(v, Number(path[2]), Number(path[3])) : address(v);
      ol.append(el("li", {"data-kind": change.kind}, el("a", {href}, change.text)));
    }
    section.append(ol);
    main.append(section);
  }

  // Cards are laid out as placeholders of about their height and filled as they near the
  // screen: a file of hundreds of vibrators opens at once.
  const observer = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      const v = entry.target.vibrator;
      observer.unobserve(entry.target);
      renderCard(v);
    }
  }, {rootMargin: "100% 0px"});
  for (const v of vibrators) {
    let waves = 0;
    for (const slot of v.shown.slots) waves += Math.max(1, Math.ceil(slot.waves.length / 3));
    v.card = el("section", {class: "card placeholder", id: "v-" + v.i, "aria-label": v.label,
                            style: "min-height:" + (220 + waves * 190) + "px"},
                el("h3", {}, v.number + ". " + v.label));
    v.card.vibrator = v;
    main.append(v.card);
    observer.observe(v.card);
  }
  // Once filled, a card keeps its own height.
  const grown = new ResizeObserver((entries) => {
    for (const entry of entries) {
      for (const chart of entry.target.vibrator.charts) chart.requestDraw();
    }
  });
  for (const v of vibrators) grown.observe(v.card);

  // ---- Addresses: #TYPE, #TYPE/SLOT/WAVE ---------------------------------------------------

  function slotIndex(text) {
    let i = SLOT_NAMES.indexOf(text);
    if (i < 0) i = SLOT_ALIASES.indexOf(text);
    if (i < 0 && /^[0-3]$/.test(text)) i = Number(text);
    return i;
  }

  function openAddress() {
    const hash = location.hash.slice(1);
    notFound.hidden = true;
    for (const v of vibrators) v.link.classList.remove("current");
    for (const figure of document.querySelectorAll("figure.chart.current")) figure.classList.remove("current");
    if (!hash || hash === "main") return;
    let parts;
    try {
      parts = hash.split("/").map(decodeURIComponent);
    } catch (error) {
      parts = [hash];
    }
    const v = vibrators.find((x) => x.label === parts[0]);
    if (!v) {
      notFound.hidden = false;
      notFound.textContent = "No vibrator " + parts[0] + " in this page.";
      return;
    }
    v.link.classList.add("current");
    v.link.setAttribute("aria-current", "location");
    renderCard(v);
    let target = v.card;
    if (parts.length >= 3) {
      const slot = slotIndex(parts[1]);
      const wave = Number(parts[2]) - 1;
      const chart = v.charts.find((c) => c.slot === slot && c.index === wave);
      if (chart) {
        target = chart.figure;
        chart.figure.classList.add("current");
        chart.canvas.focus({preventScroll: true});
      } else {
        notFound.hidden = false;
        notFound.textContent = v.label + " has no wave " + parts[2] + " in slot " + parts[1] + ".";
      }
    } else {
      v.card.querySelector("h3 a").focus({preventScroll: true});
    }
    target.scrollIntoView({block: parts.length >= 3 ? "center" : "start"});
  }
  window.addEventListener("hashchange", openAddress);

  // ---- Light and dark, and sizes ------------------------------------------------------------

  const dark = matchMedia("(prefers-color-scheme: dark)");
  const recolour = () => {
    readColours();
    for (const chart of allCharts) {
      for (let t = 0; t < chart.traces.length; t++) {
        const compared = chart.traces.length === 2;
        chart.traces[t].colour = compared && t === 0 ? colours.old
                               : chart.v.old && !chart.v.now ? colours.old : colours.trace;
      }
      chart.requestDraw();
    }
  };
  if (dark.addEventListener) dark.addEventListener("change", recolour);

  // ---- A served page reloads when its files change ----------------------------------------

  if (DATA.generation !== null) {
    const saved = sessionStorage.getItem("vibdesc-scroll");
    if (saved !== null && !location.hash) {
      sessionStorage.removeItem("vibdesc-scroll");
      requestAnimationFrame(() => window.scrollTo(0, Number(saved)));
    }
    const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    (async () => {
      for (;;) {
        try {
          const response = await fetch("/changes?since=" + DATA.generation, {cache: "no-store"});
          if (response.ok) {
            const generation = Number(await response.text());
            if (generation !== DATA.generation) {
              sessionStorage.setItem("vibdesc-scroll", String(window.scrollY));
              location.reload();
              return;
            }
            continue;
          }
        } catch (error) {
          // The server is gone (ended with Ctrl-C) or busy: ask again later.
        }
        await wait(2000);
      }
    })();
  }

  // The first screen: the card of the address, or the first cards, drawn before the page says
  // it is ready.
  if (location.hash) openAddress();
  requestAnimationFrame(() => {
    for (const v of vibrators) {
      const box = v.card.getBoundingClientRect();
      if (box.top < window.innerHeight && box.bottom > 0) renderCard(v);
    }
    requestAnimationFrame(() => {
      performance.mark("vibdesc-first-screen");
      document.documentElement.dataset.ready = "true";
    });
  });

  // For tests and the benchmark: the charts by address.
  window.vibdesc = {
    chart(label, slot, wave) {
      const v = vibrators.find((x) => x.label === label);
      if (!v) return null;
      renderCard(v);
      return v.charts.find((c) => c.slot === slot && c.index === wave) || null;
    },
    floatText,
    // Every wave decoded, with its pyramid: the page holding all its samples.
    holdAll() {
      let samples = 0;
      for (const v of vibrators) {
        for (const reading of [v.old, v.now]) {
          if (!reading) continue;
          for (const slot of reading.slots) {
            for (const wave of slot.waves) samples += wave.samples.length;
          }
        }
      }
      return samples;
    },
  };
})();
