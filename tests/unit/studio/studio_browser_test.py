#!/usr/bin/python3
"""The studio in a real browser: headless Chromium opens the page of a copy of a production,
shows its layers, takes a key dragged on a curve and a new constant value typed into the
inspector, and the timeline file changes in exactly the line of each. With an engine given, the
engine plays the production in debug mode in a small window: the page's edit of the clear colour
reaches it, and its window (read back from the X screen) shows the change at the same paused
moment. With a soundtrack given, the spectrum strip is drawn under the timeline, on its time axis.
Every wait is bounded; nothing waits by sleeping alone.

usage: studio_browser_test.py STUDIO_BINARY PRODUCTION_DIR [--engine GLZEPH RUN_DIR] [--soundtrack FILE.mp3]
                              [--screenshot FILE.png]
Prints the page's open time and the frame intervals of a key drag (figures, not checks).
"""
import hashlib
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as ec
from selenium.webdriver.support.ui import WebDriverWait

WAIT_S = 30


def until(what, predicate, seconds=WAIT_S, every=0.1):
    """predicate's first true value within seconds, or a failure naming what was awaited."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(every)


class Api:
    """The studio's JSON API, as the page calls it."""

    def __init__(self, url):
        match = re.match(r"(http://127\.0\.0\.1:\d+)/\?token=([0-9a-f]{32})", url)
        self.base, self.token = match.group(1), match.group(2)

    def call(self, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, headers={
            "X-Studio-Token": self.token, "Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return json.load(reply)
        except urllib.error.HTTPError as error:
            return json.load(error)


class EngineWindow:
    """The engine's window as a person sees it: read back from the X screen."""

    def __init__(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^glZEPH$"],
                               capture_output=True, text=True, timeout=10).stdout.split()
        assert found, "the engine's window is not on the screen"
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]],
                               capture_output=True, text=True, timeout=10).stdout
        g = dict(line.split("=", 1) for line in shell.split())
        # A window without a manager may sit a pixel off the screen's corner.
        self.x, self.y = max(0, int(g["X"])), max(0, int(g["Y"]))
        self.width, self.height = int(g["WIDTH"]), int(g["HEIGHT"])

    def sum(self):
        frame = subprocess.run(
            ["ffmpeg", "-v", "error", "-f", "x11grab", "-video_size", f"{self.width}x{self.height}",
             "-i", f"{os.environ['DISPLAY']}+{self.x},{self.y}", "-frames:v", "1", "-f", "rawvideo",
             "-pix_fmt", "rgb24", "-"], capture_output=True, timeout=20).stdout
        assert len(frame) == self.width * self.height * 3, "ffmpeg did not read the window back"
        return hashlib.md5(frame).hexdigest()

    def still(self):
        """The window's checksum once two reads in a row agree."""
        last = [self.sum()]

        def same():
            now = self.sum()
            agreed = now == last[0]
            last[0] = now
            return agreed
        until("the paused engine's picture to hold still", same, seconds=10, every=0.2)
        return last[0]


def spectrum_columns(driver):
    """For each pixel column of the spectrum strip, whether any of its pixels is lit."""
    return driver.execute_script(
        "const c = document.getElementById('spectrum'); const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        "const lit = new Array(c.width).fill(false);"
        "for (let i = 0; i < d.length; i += 4) if (d[i + 3] > 0 && d[i] + d[i + 1] + d[i + 2] > 150) lit[(i / 4) % c.width] = true;"
        "return lit;")


def changed_lines(before, after):
    a, b = before.split(b"\n"), after.split(b"\n")
    assert len(a) == len(b), "lines were added or lost"
    return [i for i, (x, y) in enumerate(zip(a, b)) if x != y]


def open_browser(work):
    options = webdriver.ChromeOptions()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1280,800", f"--user-data-dir={os.path.join(work, 'chromium')}"):
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    args = sys.argv[1:]
    studio, production = args[0], args[1]
    engine = run_dir = screenshot = soundtrack = None
    if "--engine" in args:
        at = args.index("--engine")
        engine, run_dir = args[at + 1], args[at + 2]
    if "--soundtrack" in args:
        soundtrack = args[args.index("--soundtrack") + 1]
    if "--screenshot" in args:
        screenshot = args[args.index("--screenshot") + 1]
    work = tempfile.mkdtemp(prefix="studio-e2e-")
    processes = []
    driver = None
    passed = False
    try:
        shutil.copytree(os.path.join(production, "timeline"), os.path.join(work, "production", "timeline"))
        env = dict(os.environ)
        # The engine's port is one the system picks; only this test's studio finds it.
        env["GLZEPH_LIVE_PORT"] = "0"
        env["GLZEPH_LIVE_PORT_FILE"] = os.path.join(work, "live.port")
        if engine:
            assert os.environ.get("DISPLAY"), "the engine needs an X display (run under xvfb-run)"
            processes.append(subprocess.Popen(
                [engine, "--data", run_dir, "--live", "--batch", "--sound", "none", "--windowed", "320x240"],
                cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "engine.log"), "w")))
        pictures = ["--engine", engine, "--data", run_dir] if engine else []
        sound = ["--soundtrack", soundtrack] if soundtrack else []
        server = subprocess.Popen([studio, os.path.join(work, "production"), "--port", "0"] + pictures + sound,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        processes.append(server)
        line = server.stdout.readline()  # the first line names the URL; the process ends on failure
        match = re.search(r"(http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{32})", line)
        assert match, f"studio did not print its URL: {line!r}"
        url = match.group(1)
        api = Api(url)

        driver = open_browser(work)
        driver.set_page_load_timeout(WAIT_S)
        wait = WebDriverWait(driver, WAIT_S)
        driver.get(url)
        wait.until(lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-ready") == "yes")
        timing = driver.execute_script(
            "const n = performance.getEntriesByType('navigation')[0];"
            "return [n.domContentLoadedEventEnd, n.loadEventEnd, Number(document.body.dataset.readyMs)];")
        print("page open (ms): DOM content loaded %.0f, load %.0f, timeline drawn %.0f" % tuple(timing))

        bars = driver.find_elements(By.CSS_SELECTOR, ".layer")
        names = {bar.text for bar in bars}
        assert "background" in names, f"layers shown: {sorted(names)[:10]}"

        if soundtrack:
            # Drawn when the server has decoded the music; zoomed out until the music ends inside the
            # strip, lit over the music's span and dark after its end.
            WebDriverWait(driver, 90).until(lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-sound"))
            assert driver.find_element(By.TAG_NAME, "body").get_attribute("data-sound") == "yes", \
                driver.find_element(By.ID, "message").text
            for _ in range(4):
                ActionChains(driver).send_keys("-").perform()
            lit = spectrum_columns(driver)
            end_px = int(float(driver.find_element(By.ID, "spectrum").get_attribute("data-end-px")))
            assert end_px + 10 < len(lit), f"the music does not end inside the strip: {end_px} of {len(lit)} px"
            inside, after = lit[:end_px - 2], lit[end_px + 2:]
            assert sum(inside) > 0.9 * len(inside), f"{sum(inside)} of {len(inside)} columns lit over the music"
            assert not any(after), f"{sum(after)} columns lit after the music's end"

        window = None
        if engine:
            # Inside the background layer, between the clear colour's red keys 1 and 2 (0.14 and
            # 0.28 of 110 s), so that moving key 2 changes the colour there.
            def playing():
                reply = api.call("/api/position")
                return reply.get("connected") and reply.get("seconds") is not None and reply["seconds"] >= 0
            until("the engine to play and the studio to reach it", playing, seconds=60, every=0.2)
            assert api.call("/api/seek", {"seconds": 25}).get("ok"), "seek refused"
            assert api.call("/api/pause", {"pause": True}).get("ok"), "pause refused"
            until("the engine to report the paused position",
                  lambda: (lambda r: r.get("paused") and abs(r["seconds"] - 25) < 0.1)(api.call("/api/position")))
            window = EngineWindow()
            before_drag = window.still()

        path = os.path.join(work, "production", "timeline", "10-screen.txt")
        original = open(path, "rb").read()
        # The first layer in 10-screen.txt is "background": drag the third key of its clear
        # colour's red up on the curve view, recording the page's frames meanwhile.
        driver.find_element(By.CSS_SELECTOR, '.layer[data-layer="0"]').click()
        wait.until(ec.presence_of_element_located((By.CSS_SELECTOR, '.effect[data-effect="0"]'))).click()
        wait.until(ec.presence_of_element_located((By.CSS_SELECTOR, '#params tr[data-param="R"] button'))).click()
        curve = wait.until(ec.presence_of_element_located((By.ID, "curve")))
        px, py = json.loads(curve.get_attribute("data-keys"))[2]
        width, height = curve.size["width"], curve.size["height"]
        driver.execute_script(
            "window.frames_ = []; const t = (now) => { window.frames_.push(now); window.raf_ = requestAnimationFrame(t); };"
            "window.raf_ = requestAnimationFrame(t);")
        drag = ActionChains(driver).move_to_element_with_offset(curve, px - width // 2, py - height // 2).click_and_hold()
        for _ in range(20):
            drag.move_by_offset(0, -1)
        drag.release().perform()
        frames = driver.execute_script("cancelAnimationFrame(window.raf_); return window.frames_;")
        gaps = [b - a for a, b in zip(frames, frames[1:])]
        if gaps:
            print("key drag: %d frames, interval median %.1f ms, worst %.1f ms" %
                  (len(frames), statistics.median(gaps), max(gaps)))
        until("the drag to reach the file", lambda: open(path, "rb").read() != original)
        dragged = open(path, "rb").read()
        changed = changed_lines(original, dragged)
        assert len(changed) == 1, f"lines changed: {changed}"
        line_before, line_after = original.split(b"\n")[changed[0]], dragged.split(b"\n")[changed[0]]
        assert line_after.startswith(b"    R = linear "), line_after
        old_keys, new_keys = line_before.split()[3:], line_after.split()[3:]
        assert [k for k, (a, b) in enumerate(zip(old_keys, new_keys)) if a != b] == [2], (old_keys, new_keys)

        if engine:
            wait.until(lambda d: "engine:" in d.find_element(By.ID, "message").text
                       or "error" in d.find_element(By.ID, "message").get_attribute("class"))
            message = driver.find_element(By.ID, "message").text
            assert "engine: pushed" in message, f"page says: {message}"
            # The same paused moment, another colour.
            until("the engine's picture to change", lambda: window.sum() != before_drag, seconds=10, every=0.2)
            reply = api.call("/api/position")
            assert reply["paused"] and abs(reply["seconds"] - 25) < 0.1, reply

            # The strip of pictures: the engine draws the first of them at low size.
            driver.find_element(By.ID, "pictures").click()
            picture = WebDriverWait(driver, 90).until(
                lambda d: d.find_elements(By.CSS_SELECTOR, "#strip img")
                or "pictures" in d.find_element(By.ID, "message").text)
            assert picture, driver.find_element(By.ID, "message").text
            picture = picture[0]
            assert driver.execute_script("return arguments[0].naturalWidth", picture) == 160

        # The GL STATE effect of the same layer has VALUE = 7: type 5 into its field.
        driver.find_element(By.CSS_SELECTOR, '.effect[data-effect="1"]').click()
        field = wait.until(ec.presence_of_element_located((By.CSS_SELECTOR, '#params tr[data-param="VALUE"] input')))
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("5", Keys.ENTER)
        try:
            wait.until(lambda d: open(path, "rb").read() != dragged
                       or "error" in d.find_element(By.ID, "message").get_attribute("class"))
        except Exception:
            print("page message:", driver.find_element(By.ID, "message").text, "field:", field.get_attribute("value"))
            print("browser log:", driver.get_log("browser"))
            raise
        typed = open(path, "rb").read()
        changed = changed_lines(dragged, typed)
        assert len(changed) == 1, f"lines changed: {changed}"
        assert typed.split(b"\n")[changed[0]] == b"    VALUE = 5", typed.split(b"\n")[changed[0]]
        if screenshot:
            driver.save_screenshot(screenshot)
        print("studio browser test: ok")
        passed = True
        return 0
    finally:
        if driver is not None:
            driver.quit()
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        if engine and os.path.exists(os.path.join(work, "engine.log"))  and not passed:
            print("engine log:", open(os.path.join(work, "engine.log")).read()[-2000:])
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
