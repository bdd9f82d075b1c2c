#!/usr/bin/python3
"""vibdesc view's pages in headless chromium: size, first screen, memory, frame times.

view_bench.py VIBDESC DATA_DIR ROUNDS, run by bench/view, which builds vibdesc in Release and
generates DATA_DIR/large.xml and large-x2.xml.
"""

import math
import os
import statistics
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

VIBDESC, DATA, ROUNDS = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
missed = False


def mark(value, goal, unit=""):
    global missed
    met = value <= goal
    missed = missed or not met
    return f"{value:.2f}{unit} {'met' if met else 'MISSED'} (goal <= {goal}{unit})"


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--window-size=1400,1000", "--js-flags=--expose-gc"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def page(xml):
    html = xml[:-4] + ".html"
    subprocess.run([VIBDESC, "view", xml, "-o", html, "--overwrite"], check=True)
    return html


def heap(driver):
    """The page's JavaScript memory after a collection: its heap, the DOM's and the typed
    arrays' stores (which the heap alone leaves out)."""
    driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    usage = driver.execute_cdp_cmd("Runtime.getHeapUsage", {})
    return (usage["usedSize"] + usage.get("embedderHeapUsedSize", 0) +
            usage.get("backingStorageSize", 0))


def ready(driver):
    end = time.monotonic() + 60
    while not driver.execute_script("return document.documentElement.dataset.ready"):
        if time.monotonic() > end:
            raise AssertionError("the page never showed its first screen")
        time.sleep(0.02)


def first_screen(driver, html):
    """Milliseconds from navigation to the page's first screen drawn, ROUNDS loads."""
    times = []
    for _ in range(ROUNDS):
        driver.get("about:blank")
        driver.get("file://" + html)
        ready(driver)
        times.append(driver.execute_script(
            "return performance.getEntriesByName('vibdesc-first-screen')[0].startTime"))
    return statistics.median(times)


def memory(driver, html):
    """The JS heap of the open page holding every sample decoded, against the samples' size."""
    driver.get("about:blank")
    driver.get("file://" + html)
    ready(driver)
    loaded = heap(driver)
    samples = driver.execute_script("return window.vibdesc.holdAll()")
    held = heap(driver)
    return samples, loaded, held


def frames(driver, html):
    """Milliseconds of each frame's drawing while the 1,000,000-sample wave is zoomed in step by
    step down to single samples and out again, and panned at each step."""
    driver.get("file://" + html + "#MILLION/Fs48/1")
    ready(driver)
    return driver.execute_script("""
        const c = window.vibdesc.chart('MILLION', 0, 0);
        const times = [];
        const frame = () => { const t = performance.now(); c.draw(); times.push(performance.now() - t); };
        const wave = c.shownWave;
        const t = performance.now();
        wave.buildLevels();
        const built = performance.now() - t;
        c.reset(); frame(); times.pop();  // the canvas takes its size at the first draw
        for (let k = 0; k < 21; k++) {
          c.zoom(2); frame();
          for (let p = 0; p < 5; p++) { c.pan(c.span / 7); frame(); }
        }
        for (let k = 0; k < 21; k++) {
          c.zoom(0.5); frame();
          for (let p = 0; p < 5; p++) { c.pan(-c.span / 5); frame(); }
        }
        return [built, times];""")


def million(path):
    values = []
    for i in range(1000000):
        values.append(f"{math.sin(i / 3000.0) * 0.7 + math.sin(i * 0.91) * 0.1:.5f}")
    values[123456] = "nan"
    values[654321] = "0.99"
    with open(path, "w", encoding="utf-8") as file:
        file.write("<vibrators>\n<v TYPE=\"MILLION\" SAMPLE_RATE=\"48000\"><AWAVE>\n<Fs48><w>" +
                   ", ".join(values) + "</w></Fs48>\n</AWAVE></v>\n</vibrators>\n")


def main():
    driver = browser()
    try:
        print(f"{'page':<12} {'XML MB':>8} {'page MB':>8}  size ratio")
        pages = {}
        for name in ("large", "large-x2"):
            xml = os.path.join(DATA, name + ".xml")
            html = page(xml)
            pages[name] = html
            ratio = os.path.getsize(html) / os.path.getsize(xml)
            print(f"{name:<12} {os.path.getsize(xml) / 1e6:8.1f} {os.path.getsize(html) / 1e6:8.1f}"
                  f"  {mark(ratio, 1.0)}")
        for name, html in pages.items():
            print(f"{name}: first screen {mark(first_screen(driver, html) / 1000, 1.0, ' s')}")
        million_xml = os.path.join(DATA, "million.xml")
        million(million_xml)
        pages["million"] = page(million_xml)
        for name, html in pages.items():
            samples, loaded, held = memory(driver, html)
            print(f"{name}: {samples} samples ({samples * 4 / 2**20:.1f} MiB as float32), memory "
                  f"{loaded / 2**20:.1f} MiB open, {held / 2**20:.1f} MiB with every wave decoded: "
                  f"{mark(held / (samples * 4), 3.0, 'x')}")
        built, times = frames(driver, pages["million"])
        times.sort()
        print(f"million: pyramid built in {built:.1f} ms; {len(times)} frames of zoom and pan, "
              f"median {statistics.median(times):.2f} ms, worst {mark(times[-1], 16.0, ' ms')}")
    finally:
        driver.quit()
    if missed:
        print("bench/view: a goal is missed", file=sys.stderr)
        sys.exit(1)
    print("bench/view: every goal is met")


main()
