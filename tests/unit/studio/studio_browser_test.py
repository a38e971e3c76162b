#!/usr/bin/python3
"""The studio in a real browser: headless Chromium opens the page of a copy of a production,
shows its layers, takes a new constant value typed into the inspector and a key dragged on a
curve, and the timeline file changes in exactly the line of each. Every wait is bounded; nothing waits by sleeping.

usage: studio_browser_test.py STUDIO_BINARY PRODUCTION_DIR [SCREENSHOT.png]
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as ec
from selenium.webdriver.support.ui import WebDriverWait

WAIT_S = 30


def main():
    studio, production = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp(prefix="studio-e2e-")
    server = None
    driver = None
    try:
        shutil.copytree(os.path.join(production, "timeline"), os.path.join(work, "production", "timeline"))
        env = dict(os.environ)
        # No engine: the page must work offline, and no engine of another session may be reached.
        env["GLZEPH_LIVE_PORT_FILE"] = os.path.join(work, "no-engine.port")
        server = subprocess.Popen([studio, os.path.join(work, "production"), "--port", "0"],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        line = server.stdout.readline()  # the first line names the URL; the process ends on failure
        match = re.search(r"(http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{32})", line)
        assert match, f"studio did not print its URL: {line!r}"
        url = match.group(1)

        options = webdriver.ChromeOptions()
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1280,800", f"--user-data-dir={os.path.join(work, 'chromium')}"):
            options.add_argument(flag)
        options.binary_location = "/usr/bin/chromium"
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        driver.set_page_load_timeout(WAIT_S)
        wait = WebDriverWait(driver, WAIT_S)
        driver.get(url)
        wait.until(lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-ready") == "yes")

        bars = driver.find_elements(By.CSS_SELECTOR, ".layer")
        names = {bar.text for bar in bars}
        assert "background" in names, f"layers shown: {sorted(names)[:10]}"

        # The first layer in 10-screen.txt is "background"; its GL STATE effect has VALUE = 7.
        path = os.path.join(work, "production", "timeline", "10-screen.txt")
        before = open(path, "rb").read().split(b"\n")
        driver.find_element(By.CSS_SELECTOR, '.layer[data-layer="0"]').click()
        wait.until(ec.presence_of_element_located((By.CSS_SELECTOR, '.effect[data-effect="1"]'))).click()
        field = wait.until(ec.presence_of_element_located((By.CSS_SELECTOR, '#params tr[data-param="VALUE"] input')))
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("5", Keys.ENTER)
        try:
            wait.until(lambda d: "saved" in d.find_element(By.ID, "message").text
                       or "error" in d.find_element(By.ID, "message").get_attribute("class"))
        except Exception:
            print("page message:", driver.find_element(By.ID, "message").text, "field:", field.get_attribute("value"))
            print("browser log:", driver.get_log("browser"))
            raise
        message = driver.find_element(By.ID, "message").text
        assert "saved" in message, f"page says: {message}"

        after = open(path, "rb").read().split(b"\n")
        assert len(after) == len(before), "lines were added or lost"
        changed = [i for i, (a, b) in enumerate(zip(before, after)) if a != b]
        assert len(changed) == 1, f"lines changed: {changed}"
        assert after[changed[0]] == b"    VALUE = 5", after[changed[0]]
        # Drag the third key of the clear colour's red up on the curve view.
        edited = open(path, "rb").read()
        driver.find_element(By.CSS_SELECTOR, '.effect[data-effect="0"]').click()
        wait.until(ec.presence_of_element_located((By.CSS_SELECTOR, '#params tr[data-param="R"] button'))).click()
        curve = wait.until(ec.presence_of_element_located((By.ID, "curve")))
        px, py = json.loads(curve.get_attribute("data-keys"))[2]
        width, height = curve.size["width"], curve.size["height"]
        ActionChains(driver).move_to_element_with_offset(curve, px - width // 2, py - height // 2) \
            .click_and_hold().move_by_offset(0, -20).release().perform()
        wait.until(lambda d: open(path, "rb").read() != edited)
        dragged = open(path, "rb").read().split(b"\n")
        changed = [i for i, (a, b) in enumerate(zip(edited.split(b"\n"), dragged)) if a != b]
        assert len(dragged) == len(after) and len(changed) == 1, f"lines changed: {changed}"
        old_keys = before[changed[0]].split()[3:]
        new_keys = dragged[changed[0]].split()[3:]
        assert dragged[changed[0]].startswith(b"    R = linear "), dragged[changed[0]]
        assert [k for k, (a, b) in enumerate(zip(old_keys, new_keys)) if a != b] == [2], (old_keys, new_keys)
        if screenshot:
            driver.save_screenshot(screenshot)
        print("studio browser test: ok")
        return 0
    finally:
        if driver is not None:
            driver.quit()
        if server is not None:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
