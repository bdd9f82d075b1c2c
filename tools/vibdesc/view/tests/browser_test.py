#!/usr/bin/python3
"""vibdesc view in a real browser: Debian's chromium, headless, driven through chromium-driver by
python3-selenium. The pages are of real files, and what they show is checked against what
`vibdesc dump` and `vibdesc diff` print.

browser_test.py VIBDESC SOURCE_DIR OUT_DIR [TEST...]: OUT_DIR receives the pages and the
screenshot of the bundled example's page (example-view.png).
"""

import json
import math
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

VIBDESC, SOURCE, OUT = sys.argv[1:4]
EXAMPLE = os.path.join(SOURCE, "examples", "vibrators.xml")
ENV = dict(os.environ, LC_ALL="C.UTF-8")


def run(*args, check=True, cwd=None):
    done = subprocess.run([VIBDESC, *args], capture_output=True, text=True, env=ENV,
                          check=False, cwd=cwd)
    if check and done.returncode != 0:
        raise AssertionError(f"vibdesc {' '.join(args)}: {done.returncode}\n{done.stderr}")
    return done


def dump(path):
    """dump's records, every number kept as the text that dump printed."""
    text = run("dump", "--log-level", "none", path).stdout
    return json.loads(text, parse_float=str, parse_int=str)


def text_of(value):
    if value is True:
        return "true"
    if value is False:
        return "false"
    return str(value)


def browser(width=1400, height=1000, logs=False):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", f"--window-size={width},{height}",
                     "--force-prefers-reduced-motion", "--no-first-run"):
        options.add_argument(argument)
    if logs:
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_for(predicate, seconds=10.0, what="the page"):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def page_of(*args, name, cwd=None):
    out = os.path.join(OUT, name)
    run("view", *args, "-o", out, "--overwrite", cwd=cwd)
    return "file://" + out


def write(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def open_page(driver, url):
    driver.get(url)
    wait_for(lambda: driver.execute_script("return document.documentElement.dataset.ready"),
             what="the first screen")


def card(driver, label):
    """The card of the vibrator, filled."""
    driver.execute_script("window.vibdesc.chart(arguments[0], 0, 0)", label)
    for element in driver.find_elements(By.CSS_SELECTOR, "section.card"):
        if element.get_attribute("aria-label") == label:
            return element
    raise AssertionError(f"no card for {label}")


def chart_figure(driver, label, slot, wave):
    card(driver, label)
    index = driver.execute_script(
        "const c = window.vibdesc.chart(arguments[0], arguments[1], arguments[2]);"
        "return c ? c.figure.id : null;", label, slot, wave)
    assert index, f"no chart {label} {slot} {wave}"
    return driver.find_element(By.ID, index)


def listed_samples(figure):
    """The samples in view as the chart lists them for a screen reader, read at one moment."""
    items = figure.parent.execute_script(
        "return Array.from(arguments[0].querySelectorAll('ol.samples li'),"
        " (li) => [Number(li.dataset.index), li.textContent]);", figure)
    return [(index, text.split(": ", 1)[1]) for index, text in items]


def read_until_listed(figure, seconds=5.0):
    return wait_for(lambda: listed_samples(figure), seconds, "the samples in view")


# A wave of 100,000 samples with every kind of number, and a wave of the numbers whose shortest
# texts are hardest to get right.
def long_wave_file(path):
    values = []
    for i in range(100000):
        v = math.sin(i / 700.0) * 0.8 + math.sin(i * 0.37) * 0.05
        values.append(f"{v:.6f}" if i % 7 else f"{v:.3e}")
    values[54321] = "3"
    values[77777] = "nan"
    write(path, "<vibrators>\n<v TYPE=\"LONG\" SAMPLE_RATE=\"24000\">\n<AWAVE>\n"
          "<Fs48><w>" + ", ".join(values) + "</w></Fs48>\n</AWAVE>\n</v>\n</vibrators>\n")
    return values


TRICKY = ["0", "-0", "inf", "-inf", "nan", "1e-45", "3.4028235e38", "0.1", "16777217",
          "1e10", "123456792", "-0.8734", "1.17549435e-38", "2.5", "0.3", "100", "1e-5",
          "7.006492e-45", "0.000123", "9.999999e-5", "33554436", "8.589973e9",
          # powers of two whose nearest decimal misses where the one above reads back
          "1.2621775e-29", "1.5474251e+26", "1.2379401e+27"]


class Page(unittest.TestCase):
    """The page of one file: what every card says, the cursor, the zoom, addresses, search."""

    @classmethod
    def setUpClass(cls):
        cls.driver = browser(logs=True)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def test_every_card_says_what_dump_reads(self):
        # Named as README names it, for the screenshot that README shows beside plot's picture.
        url = page_of("examples/vibrators.xml", name="example.html", cwd=SOURCE)
        open_page(self.driver, url)
        self.driver.save_screenshot(os.path.join(OUT, "example-view.png"))
        records = dump(EXAMPLE)
        labels = [a.get_attribute("data-label")
                  for a in self.driver.find_elements(By.CSS_SELECTOR, "#vibrator-list a")]
        self.assertEqual(labels, [r["type"] for r in records])
        for record in records:
            element = card(self.driver, record["type"])
            rows = element.find_elements(By.CSS_SELECTOR, "table.header tr[data-member]")
            shown = {row.get_attribute("data-member"): row.find_element(By.TAG_NAME, "td").text
                     for row in rows}
            expected = {k: text_of(v) for k, v in record.items()
                        if k not in ("file", "lraParas", "boundaryParas", "aWaveDesc")}
            self.assertEqual(shown, expected)
            lra = {row.get_attribute("data-key"): row.find_element(By.TAG_NAME, "td").text
                   for row in element.find_elements(By.CSS_SELECTOR, "table.lra tr[data-key]")}
            self.assertEqual(lra, record["lraParas"])
            boundary = {
                row.get_attribute("data-key"):
                    row.find_element(By.CSS_SELECTOR, ".numbers").text.split(", ")
                for row in element.find_elements(By.CSS_SELECTOR, "table.boundary tr[data-key]")}
            self.assertEqual(boundary, record["boundaryParas"])
            awave = record["aWaveDesc"]
            wave_num = element.find_element(By.CSS_SELECTOR, "tr[data-member=waveNum] td").text
            self.assertTrue(wave_num.startswith(awave["waveNum"]), wave_num)
            for slot, waves in enumerate(awave["waveParas"]):
                for index, samples in enumerate(waves):
                    figure = chart_figure(self.driver, record["type"], slot, index)
                    # Few samples: all in view, listed for a screen reader as the chart's text.
                    listed = read_until_listed(figure)
                    self.assertEqual([v for _, v in listed], samples)
                    caption = figure.find_element(By.CSS_SELECTOR, ".caption").text
                    self.assertIn(f"{len(samples)} sample", caption)
                    self.assertIn("LENGTH " + awave["waveLengths"][slot][index], caption)
                    label = figure.find_element(By.TAG_NAME, "canvas").get_attribute("aria-label")
                    self.assertIn(caption, label)

    def test_cursor_reads_the_sample_under_it(self):
        open_page(self.driver, page_of(EXAMPLE, name="example.html"))
        record = dump(EXAMPLE)[0]
        samples = record["aWaveDesc"]["waveParas"][0][2]
        rate = int(record["sampleRate"])
        figure = chart_figure(self.driver, record["type"], 0, 2)
        canvas = figure.find_element(By.TAG_NAME, "canvas")
        width = canvas.size["width"]
        readout = figure.find_element(By.CSS_SELECTOR, ".readout")
        seen = set()
        for fraction in (0.02, 0.2, 0.37, 0.5, 0.81, 0.98):
            offset = int(width * fraction) - width // 2
            ActionChains(self.driver).move_to_element_with_offset(canvas, offset, 0).perform()
            index = int(wait_for(lambda: readout.get_attribute("data-index"), what="the readout"))
            self.assertLessEqual(abs(index - int(fraction * len(samples))), 1)
            self.assertEqual(readout.get_attribute("data-value"), samples[index])
            text = readout.text
            self.assertTrue(text.startswith(f"sample {index} · {samples[index]} · "), text)
            ms = float(re.search(r"([0-9.e+-]+) ms$", text).group(1))
            self.assertAlmostEqual(ms, index * 1000 / rate, places=6)
            seen.add(index)
        self.assertGreaterEqual(len(seen), 5)

    def test_zoom_into_a_long_wave_down_to_single_samples(self):
        path = os.path.join(OUT, "long.xml")
        values = long_wave_file(path)
        dumped = dump(path)[0]["aWaveDesc"]["waveParas"][0][0]
        self.assertEqual(len(dumped), 100000)
        open_page(self.driver, page_of(path, name="long.html"))
        figure = chart_figure(self.driver, "LONG", 0, 0)
        canvas = figure.find_element(By.TAG_NAME, "canvas")
        self.assertEqual(listed_samples(figure), [])  # 100,000 in view: drawn as an envelope
        # Each pixel column's minimum and maximum from the pyramid are those of its samples,
        # the spike and the NaN included, for columns anywhere in the wave.
        wrong = self.driver.execute_script("""
            const wave = window.vibdesc.chart('LONG', 0, 0).shownWave;
            const s = wave.samples, out = {}, wrong = [];
            let seed = 7;
            const next = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
            const ranges = [[54000, 54700], [77700, 77800], [0, 100000], [54321, 54322]];
            for (let k = 0; k < 300; k++) {
              const a = next(100000), b = a + 1 + next(Math.min(5000, 100000 - a));
              ranges.push([a, b]);
            }
            for (const [a, b] of ranges) {
              let lo = Infinity, hi = -Infinity, nan = false;
              for (let i = a; i < b; i++) {
                if (s[i] !== s[i]) nan = true;
                else { lo = Math.min(lo, s[i]); hi = Math.max(hi, s[i]); }
              }
              wave.summary(a, b, out);
              if (out.lo !== lo || out.hi !== hi || !!(out.flags & 1) !== nan) wrong.push([a, b]);
            }
            return wrong;""")
        self.assertEqual(wrong, [])
        # Keyboard alone: the cursor to sample 54,321, then zoom in around it.
        canvas.send_keys(Keys.HOME)
        self.driver.execute_script(
            "window.vibdesc.chart('LONG', 0, 0).setCursor(54321)")
        for _ in range(12):
            canvas.send_keys("+")
        listed = read_until_listed(figure)
        self.assertLessEqual(len(listed), 64)
        indices = [i for i, _ in listed]
        self.assertIn(54321, indices)
        for index, text in listed:
            self.assertEqual(text, dumped[index])
        self.assertEqual(dict(listed)[54321], "3")
        # Down to one sample, then panned by a sample with the cursor.
        for _ in range(10):
            canvas.send_keys("+")
        one = wait_for(lambda: len(listed_samples(figure)) <= 2 and listed_samples(figure),
                       what="a single sample")
        self.assertIn(54321, [i for i, _ in one])
        canvas.send_keys(Keys.SHIFT, Keys.ARROW_RIGHT)
        readout = figure.find_element(By.CSS_SELECTOR, ".readout")
        wait_for(lambda: readout.get_attribute("data-index") == "54322", what="the cursor")
        self.assertEqual(readout.get_attribute("data-value"), dumped[54322])
        wait_for(lambda: 54322 in [i for i, _ in listed_samples(figure)], what="the pan")
        # 0 resets to the whole wave.
        canvas.send_keys("0")
        wait_for(lambda: listed_samples(figure) == [], what="the reset")
        self.assertEqual(len(values), len(dumped))

    def test_numbers_print_as_dump_prints_them_and_non_finite_samples_are_marked(self):
        path = os.path.join(OUT, "tricky.xml")
        write(path, "<vibrators><v TYPE=\"TRICKY\" SAMPLE_RATE=\"0\"><AWAVE><Fs24><w>" +
              ", ".join(TRICKY) + "</w></Fs24></AWAVE></v></vibrators>")
        dumped = dump(path)[0]["aWaveDesc"]["waveParas"][1][0]
        self.assertEqual(len(dumped), len(TRICKY))
        open_page(self.driver, page_of(path, name="tricky.html"))
        figure = chart_figure(self.driver, "TRICKY", 1, 0)
        self.assertEqual([v for _, v in read_until_listed(figure)], dumped)
        # Every float of a long wave too: 100,000 floats printed by the page and by dump.
        long_path = os.path.join(OUT, "long.xml")
        if not os.path.exists(long_path):
            long_wave_file(long_path)
        long_dumped = dump(long_path)[0]["aWaveDesc"]["waveParas"][0][0]
        open_page(self.driver, page_of(long_path, name="long.html"))
        printed = self.driver.execute_script(
            "const c = window.vibdesc.chart('LONG', 0, 0);"
            "return Array.from(c.shownWave.samples, window.vibdesc.floatText);")
        self.assertEqual(printed, long_dumped)
        # The infinities and NaN stand where they are, in the colour of trouble, at the top and
        # the bottom of their column; a sample's time needs a SAMPLE_RATE.
        open_page(self.driver, page_of(path, name="tricky.html"))
        figure = chart_figure(self.driver, "TRICKY", 1, 0)
        marked = self.driver.execute_script("""
            const c = window.vibdesc.chart('TRICKY', 1, 0);
            c.draw();
            const ctx = c.canvas.getContext('2d');
            const ratio = c.canvas.width / c.canvas.clientWidth;
            const bad = getComputedStyle(document.documentElement).getPropertyValue('--bad');
            const probe = document.createElement('canvas').getContext('2d');
            probe.fillStyle = bad.trim(); probe.fillRect(0, 0, 1, 1);
            const want = probe.getImageData(0, 0, 1, 1).data;
            const columns = [];
            for (let i = 0; i < c.n; i++) {
              const x = Math.floor(((i + 0.5) / c.n) * c.canvas.clientWidth * ratio);
              let red = false;
              for (let dx = -4; dx <= 4 && !red; dx++) {
                const p = ctx.getImageData(x + dx, 1, 1, 1).data;
                red = Math.abs(p[0] - want[0]) < 40 && Math.abs(p[1] - want[1]) < 40 &&
                      Math.abs(p[2] - want[2]) < 40 && p[3] > 200;
              }
              columns.push(red);
            }
            return columns;""")
        self.assertEqual([i for i, red in enumerate(marked) if red], [2, 3, 4])
        canvas = figure.find_element(By.TAG_NAME, "canvas")
        canvas.send_keys(Keys.END)
        readout = figure.find_element(By.CSS_SELECTOR, ".readout")
        wait_for(lambda: readout.get_attribute("data-index") == str(len(TRICKY) - 1))
        self.assertIn("no time: SAMPLE_RATE is 0", readout.text)

    def test_addresses_open_the_page_at_a_vibrator_or_a_wave(self):
        url = page_of(EXAMPLE, name="example.html")
        self.driver.get("about:blank")
        open_page(self.driver, url + "#ERM_AUX")
        focused = self.driver.switch_to.active_element
        self.assertEqual(focused.text, "2. ERM_AUX")
        top = self.driver.execute_script(
            "return document.getElementById('v-1').getBoundingClientRect().top")
        self.assertLess(abs(top), 20)
        self.driver.get("about:blank")
        open_page(self.driver, url + "#LRA_MAIN/Fs24/2")
        current = self.driver.find_element(By.CSS_SELECTOR, "figure.chart.current")
        self.assertEqual((current.get_attribute("data-slot"), current.get_attribute("data-wave")),
                         ("1", "1"))
        self.assertEqual(self.driver.switch_to.active_element,
                         current.find_element(By.TAG_NAME, "canvas"))
        # A wave's own link is its address.
        link = current.find_element(By.CSS_SELECTOR, "a.address")
        self.assertTrue(link.get_attribute("href").endswith("#LRA_MAIN/Fs24/2"))
        # The side index's search by TYPE, and Enter opens the first match.
        search = self.driver.find_element(By.ID, "search")
        search.send_keys("erm")
        shown = [a.get_attribute("data-label") for a in
                 self.driver.find_elements(By.CSS_SELECTOR, "#vibrator-list li:not([hidden]) a")]
        self.assertEqual(shown, ["ERM_AUX"])
        search.send_keys(Keys.ENTER)
        wait_for(lambda: self.driver.execute_script("return location.hash") == "#ERM_AUX")
        # An address of nothing says so.
        self.driver.get("about:blank")
        open_page(self.driver, url + "#NOPE")
        alert = self.driver.find_element(By.CSS_SELECTOR, "[role=alert]")
        self.assertEqual(alert.text, "No vibrator NOPE in this page.")

    def test_offline_the_page_asks_for_nothing_and_logs_no_error(self):
        url = page_of(EXAMPLE, name="example.html")
        self.driver.get("about:blank")
        self.driver.get_log("performance")
        self.driver.get_log("browser")
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})
        try:
            open_page(self.driver, url + "#LRA_MAIN/Fs48/3")
            # Draw every chart, and move about in one.
            self.driver.execute_script(
                "for (const l of ['LRA_MAIN', 'ERM_AUX']) window.vibdesc.chart(l, 0, 0);")
            canvas = self.driver.switch_to.active_element
            for key in ("+", "+", Keys.ARROW_RIGHT, "-", "0"):
                canvas.send_keys(key)
            time.sleep(0.3)
            requests = []
            for entry in self.driver.get_log("performance"):
                message = json.loads(entry["message"])["message"]
                if message["method"] == "Network.requestWillBeSent":
                    requests.append(message["params"]["request"]["url"])
            self.assertEqual([u for u in requests if not u.startswith("data:")], [url])
            self.assertEqual(self.driver.get_log("browser"), [])
        finally:
            self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1,
                "uploadThroughput": -1})

    def test_text_that_looks_like_markup_stays_text(self):
        path = os.path.join(OUT, "markup.xml")
        write(path, "<vibrators><v TYPE=\"&lt;/script&gt;&lt;b&gt;x\" PLATFORM=\"&lt;i&gt;\">"
              "<AWAVE><Fs48><w>1, 2</w></Fs48></AWAVE></v></vibrators>")
        open_page(self.driver, page_of(path, name="markup.html"))
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "main b, main i"), [])
        element = card(self.driver, "</script><b>x")
        platform = element.find_element(By.CSS_SELECTOR, "tr[data-member=platform] td").text
        self.assertEqual(platform, "<i>")


class Compare(unittest.TestCase):
    """Two readings: the list of changes is diff's, moved and removed vibrators as diff names
    them, and each change opens where it is."""

    @classmethod
    def setUpClass(cls):
        cls.driver = browser(logs=True)
        cls.old = os.path.join(OUT, "old.xml")
        cls.new = os.path.join(OUT, "new.xml")
        with open(EXAMPLE, encoding="utf-8") as file:
            example = file.read()
        write(cls.old, example)
        # Retuned as README's worked example, then ERM_AUX moved before LRA_MAIN and a third
        # vibrator removed.
        retuned = (example.replace("<F0>170<", "<F0>172<")
                   .replace("0, 0.512, 0.655, 0.419", "0, 0.55, 0.7, 0.45")
                   .replace("SAMPLE_RATE=\"24000\"", "SAMPLE_RATE=\"16000\""))
        def parts(text):
            first = text.index("<vibrator ")
            second = text.index("<vibrator ", first + 1)
            end = text.rindex("</vibrator>") + len("</vibrator>")
            return text[:first], text[first:second], text[second:end], text[end:]
        head, vibrator_a, vibrator_b, tail = parts(retuned)
        reordered = head + vibrator_b + "\n    " + vibrator_a + tail
        head, vibrator_a, vibrator_b, tail = parts(example)
        extra = vibrator_b.replace("TYPE=\"ERM_AUX\"", "TYPE=\"GONE\"")
        old_text = head + vibrator_a + vibrator_b + "\n    " + extra + tail
        write(cls.old, old_text)
        write(cls.new, reordered)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()

    def test_the_list_of_changes_is_diffs_and_each_opens_its_place(self):
        diff = run("diff", self.old, self.new, check=False)
        self.assertEqual(diff.returncode, 1, diff.stderr)
        lines = diff.stdout.splitlines()
        self.assertTrue(any("moved" in line for line in lines), lines)
        self.assertTrue(any("GONE: vibrator removed" == line for line in lines), lines)
        url = page_of(self.old, self.new, name="compare.html")
        self.driver.get_log("browser")
        open_page(self.driver, url)
        items = self.driver.find_elements(By.CSS_SELECTOR, "#changes li a")
        self.assertEqual([item.text for item in items], lines)
        # A changed wave: its change opens it, framed, with diff's line under it and its
        # differing samples read from both readings.
        wave_change = next(item for item in items if "Fs48 wave 3" in item.text)
        wave_change.click()
        wait_for(lambda: self.driver.execute_script("return location.hash") ==
                 "#LRA_MAIN/Fs48/3")
        current = self.driver.find_element(By.CSS_SELECTOR, "figure.chart.current")
        self.assertIn("changed", current.get_attribute("class"))
        self.assertEqual(current.find_element(By.CSS_SELECTOR, ".diffline").text,
                         wave_change.text.split(": ", 1)[1])
        old_samples = dump(self.old)[0]["aWaveDesc"]["waveParas"][0][2]
        new_samples = [r for r in dump(self.new) if r["type"] == "LRA_MAIN"][0][
            "aWaveDesc"]["waveParas"][0][2]
        canvas = current.find_element(By.TAG_NAME, "canvas")
        canvas.send_keys(Keys.HOME)
        readout = current.find_element(By.CSS_SELECTOR, ".readout")
        for index in range(len(new_samples)):
            wait_for(lambda: readout.get_attribute("data-index") == str(index))
            old, new = old_samples[index], new_samples[index]
            expected = new if old == new else f"old {old} → new {new}"
            self.assertEqual(readout.text.split(" · ")[1], expected)
            canvas.send_keys(Keys.SHIFT, Keys.ARROW_RIGHT)
        # Moved and removed vibrators, as diff names them.
        badges = {a.get_attribute("data-label"):
                  [b.text for b in a.find_elements(By.CSS_SELECTOR, ".badge")]
                  for a in self.driver.find_elements(By.CSS_SELECTOR, "#vibrator-list a")}
        self.assertEqual(badges["GONE"], ["removed"])
        moved = next(line for line in lines if "moved" in line).split(":")[0]
        gone = card(self.driver, "GONE")
        self.assertIn("vibrator removed", gone.text)
        moved_card = card(self.driver, moved)
        self.assertIn(next(line for line in lines if "moved" in line).split(": ", 1)[1],
                      moved_card.text)
        header = card(self.driver, "ERM_AUX").find_element(
            By.CSS_SELECTOR, "tr[data-member=sampleRate] td")
        self.assertEqual(header.text, "24000 → 16000")
        self.assertEqual(self.driver.get_log("browser"), [])

    def test_the_same_readings_say_so(self):
        open_page(self.driver, page_of(EXAMPLE, self.old if False else EXAMPLE, name="same.html"))
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#changes h2").text,
                         "The two files read the same")


class Serve(unittest.TestCase):
    """--serve: the page on 127.0.0.1, reloaded when its file changes; nothing else served."""

    def setUp(self):
        if "not built into" in run("view", "--serve", "/nonexistent", check=False).stderr:
            self.skipTest("this vibdesc is built without --serve")
        self.folder = tempfile.mkdtemp(dir=OUT)
        self.file = os.path.join(self.folder, "device.xml")
        with open(EXAMPLE, encoding="utf-8") as file:
            self.example = file.read()
        write(self.file, self.example)
        self.server = subprocess.Popen([VIBDESC, "view", "--serve", self.file],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True, env=ENV)
        self.url = self.server.stdout.readline().strip()
        self.assertRegex(self.url, r"^http://127\.0\.0\.1:[0-9]+/$")
        self.driver = None

    def tearDown(self):
        if self.driver:
            self.driver.quit()
        if self.server.poll() is None:
            self.server.kill()
            self.server.wait()
        self.server.stdout.close()
        self.server.stderr.close()

    def request(self, path, host=None, method="GET"):
        request = urllib.request.Request(self.url.rstrip("/") + path, method=method)
        if host:
            request.add_unredirected_header("Host", host)
        try:
            with urllib.request.urlopen(request, timeout=20) as response:
                return response.status, response.read().decode()
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode()

    def test_a_change_of_the_file_reloads_the_page_and_ctrl_c_ends_it(self):
        self.driver = browser(logs=True)
        open_page(self.driver, self.url + "#LRA_MAIN")
        self.driver.execute_script("window.before = true")
        cell = lambda: card(self.driver, "LRA_MAIN").find_element(
            By.CSS_SELECTOR, "table.lra tr[data-key=F0] td").text
        self.assertEqual(cell(), "170")
        # As an editor saves: a new file renamed over the old one.
        write(self.file + ".tmp", self.example.replace("<F0>170<", "<F0>175.5<"))
        os.rename(self.file + ".tmp", self.file)
        wait_for(lambda: not self.driver.execute_script("return window.before === true") and
                 self.driver.execute_script("return document.documentElement.dataset.ready"),
                 seconds=20, what="the reload")
        self.assertEqual(cell(), "175.5")
        # A file written in place, and one that is not well-formed for a moment.
        write(self.file, "<vibrators><v TYPE=\"A\">")
        # Read at one moment: the page may be reloading.
        wait_for(lambda: "not a well-formed XML document" in self.driver.execute_script(
                 "const m = document.querySelector('main'); return m ? m.textContent : ''"),
                 seconds=20, what="the broken file's page")
        self.assertEqual(self.driver.get_log("browser"), [])
        self.server.send_signal(signal.SIGINT)
        self.assertEqual(self.server.wait(timeout=20), 0)
        self.assertIn("stopped serving", self.server.stderr.read())

    def test_only_the_page_is_served_and_only_to_its_own_host(self):
        port = self.url.rsplit(":", 1)[1].rstrip("/")
        status, page = self.request("/")
        self.assertEqual(status, 200)
        self.assertIn("<!-- written by vibdesc view -->", page)
        self.assertIn("connect-src 'self'", page)
        self.assertEqual(self.request("/", host=f"localhost:{port}")[0], 200)
        self.assertEqual(self.request("/changes?since=0")[1], "1")
        for path in ("/etc/passwd", "/../device.xml", "/device.xml", "/%2e%2e/device.xml",
                     "/index.html", "/favicon.ico"):
            self.assertEqual(self.request(path)[0], 404, path)
        # A page elsewhere whose name resolves to this machine must not reach it.
        for host in ("evil.example:" + port, "127.0.0.1", "127.0.0.1:1", ""):
            self.assertEqual(self.request("/", host=host or " ")[0], 403, host)
        self.assertEqual(self.request("/", method="POST")[0], 405)
        self.server.send_signal(signal.SIGTERM)
        self.assertEqual(self.server.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
