#!/usr/bin/python3
"""The real window of kavrin-desktop, driven by WebKitWebDriver over loopback.

Run inside `xvfb-run -a dbus-run-session --`; arguments: the program built for automation, the
plain program and a folder for screenshots. Every case gets a home folder of its own.
"""
import base64
import json
import os
import re
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

DRIVEN, PLAIN, OUT = map(os.path.abspath, sys.argv[1:4])
# The program with its own page, when the page project has built one.
REAL = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 and not sys.argv[4].startswith("-") else None
del sys.argv[1:4 + (REAL is not None)]
TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "../.."))
BIN = os.path.dirname(PLAIN)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def environment(home, **extra):
    env = {k: v for k, v in os.environ.items() if k not in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "APPIMAGE")}
    env["HOME"] = home
    if os.getuid() == 0:  # WebKit's sandbox cannot start as root in CI; tests only
        env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    env.update(extra)
    return env


class Driver:
    """A W3C WebDriver session on the program's one web view."""

    def __init__(self, home, binary=DRIVEN, **extra):
        self.port = free_port()
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"],
                                        env=environment(home, **extra),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        for _ in range(100):
            try:
                self.request("GET", "/status")
                break
            except OSError:
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
        self.session = self.request("POST", "/session", caps)["sessionId"]

    def request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as error:
            raise AssertionError(error.read().decode()) from None

    def call(self, method, path, body=None, timeout=30):
        return self.request(method, f"/session/{self.session}{path}", body, timeout)

    def run(self, script, *args):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args, timeout=30):
        if timeout != 30:
            self.call("POST", "/timeouts", {"script": timeout * 1000})
        return self.call("POST", "/execute/async", {"script": script, "args": list(args)}, timeout + 5)

    def invoke(self, name, payload=None, headers=None):
        """A command call through the shell's global interface: ["ok", value] or ["err", text]."""
        is_bytes = isinstance(payload, (bytes, bytearray))
        return self.run_async(
            "const done = arguments[arguments.length - 1];"
            "const [name, payload, headers, bytes] = arguments;"
            "window.__KAVRIN_SHELL__.invoke(name, bytes ? new Uint8Array(payload) : payload, {headers})"
            ".then(v => done(['ok', v instanceof Uint8Array ? Array.from(v) : v]), e => done(['err', String(e)]));",
            name, list(payload) if is_bytes else payload, headers or {}, is_bytes)

    def wait_for(self, script, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            value = self.run(script)
            if value:
                return value
            time.sleep(0.1)
        raise AssertionError("timed out waiting for " + script)

    def program_pid(self):
        children = subprocess.run(["ps", "-o", "pid=", "--ppid", str(self.process.pid)],
                                  capture_output=True, text=True).stdout.split()
        return int(children[0]) if children else None

    def close(self):
        try:
            self.request("DELETE", f"/session/{self.session}")
        except Exception:
            pass
        pid = self.program_pid()
        self.process.terminate()
        self.process.wait(10)
        return pid


def end_process(pid):
    if pid is None:
        return
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        return
    for _ in range(50):
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        time.sleep(0.1)


# Compares the sample STEP pair (samples/step/a and b) and answers the 3-D scene of its position
# with a plate in both revisions, a piece removed from one end and one added at the other.
SAMPLE_MODELS = """
const done = arguments[arguments.length - 1];
const session = window.kavrin.session;
function box(min, max) {
  const out = { positions: [], normals: [], triangles: [] };
  for (let axis = 0; axis < 3; axis += 1) for (const high of [0, 1]) {
    const u = (axis + 1) % 3, v = (axis + 2) % 3, at = out.positions.length / 3;
    for (const [du, dv] of [[0, 0], [1, 0], [1, 1], [0, 1]]) {
      const p = [0, 0, 0], n = [0, 0, 0];
      p[axis] = high ? max[axis] : min[axis]; p[u] = du ? max[u] : min[u]; p[v] = dv ? max[v] : min[v];
      n[axis] = high ? 1 : -1;
      out.positions.push(...p); out.normals.push(...n);
    }
    out.triangles.push(...(high ? [0, 1, 2, 0, 2, 3] : [0, 2, 1, 0, 3, 2]).map((c) => at + c));
  }
  return out;
}
function scene() {
  const solids = [box([10, 0, 0], [50, 20, 10]), box([0, 0, 0], [40, 20, 10]), box([0, 0, 0], [10, 20, 10]), box([40, 0, 0], [50, 20, 10])];
  const meshes = [];
  const chunks = [];
  let at = 0;
  for (const solid of solids) {
    const vertices = solid.positions.length / 3, triangles = solid.triangles.length / 3;
    const bytes = new Uint8Array(24 * vertices + 12 * triangles), view = new DataView(bytes.buffer);
    [...solid.positions, ...solid.normals].forEach((x, i) => view.setFloat32(4 * i, x, true));
    solid.triangles.forEach((x, i) => view.setUint32(24 * vertices + 4 * i, x, true));
    meshes.push({ at, vertices, triangles, faces: [] });
    chunks.push(bytes);
    at += bytes.length;
  }
  const bytes = new Uint8Array(at);
  chunks.reduce((offset, chunk) => (bytes.set(chunk, offset), offset + chunk.length), 0);
  const I = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0];
  return { bytes, scene: {
    a: { parts: [{ mesh: meshes[1] }], placed: [{ path: ['bracket'], part: 0, placement: I }] },
    b: { parts: [{ mesh: meshes[0] }], placed: [{ path: ['bracket'], part: 0, placement: I }] },
    pairs: [{ a: 0, b: 0, verdict: 'changed', moved: null, removed: meshes[2], added: meshes[3] }] } };
}
(async () => {
  for (const side of ['a', 'b']) {
    const blob = await (await fetch(`samples/step/${side}/bracket.step`)).blob();
    session.put(side, [{ name: 'bracket.step', blob }]);
  }
  while (!session.state.sides.a || !session.state.sides.b) await new Promise((r) => setTimeout(r, 50));
  session.scene = async () => scene();
  await session.compare();
  done(session.state.result.matches.map((m) => [m.id, m.before ?? '', m.after ?? '']));
})().catch((error) => done(String(error)));
"""


def delivery(folder):
    """A delivery's files for the page: relative names and their bytes in base64."""
    files = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files.append([os.path.relpath(path, folder), base64.b64encode(f.read()).decode()])
    return files


# Loads both sides into the page's session, compares them and gives the result's finding codes.
COMPARE = """
const done = arguments[arguments.length - 1];
const [a, b] = arguments;
const { session } = window.kavrin;
const files = (list) => list.map(([name, data]) =>
  ({ name, blob: new Blob([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))]) }));
(async () => {
  session.reset();
  session.put('a', files(a));
  session.put('b', files(b));
  while (!session.state.sides.a?.info || !session.state.sides.b?.info) {
    if (session.state.problem) break;
    await new Promise((r) => setTimeout(r, 20));
  }
  await session.compare();
  const result = session.state.result;
  return { problem: session.state.problem, positions: result ? result.matches.length : 0,
           codes: [...new Set(JSON.stringify(result ?? {}).match(/(?<="code":")[^"]+/g) ?? [])].sort() };
})().then(done, (error) => done({ problem: String(error), positions: 0, codes: [] }));
"""


class Window(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="kavrin-desktop-")

    def start(self, **extra):
        driver = Driver(self.home, **extra)
        self.addCleanup(lambda: end_process(driver.close()))
        driver.wait_for("return document.readyState === 'complete' && window.pageFacts")
        return driver

    @unittest.skipUnless(REAL, "the page project has built no page")
    def test_the_programs_page_starts_its_engine(self):
        started = time.time()
        driver = Driver(self.home, binary=REAL)
        self.addCleanup(lambda: end_process(driver.close()))
        driver.wait_for("return document.querySelector('main') !== null")
        print(f"\nstart to the page's first frame: {time.time() - started:.2f} s", file=sys.stderr)
        self.assertEqual(driver.wait_for(
            "const m = document.querySelector('main'); return m && m.dataset.engine !== 'loading' && m.dataset.engine",
            timeout=60), "ready")
        self.assertEqual(driver.run("return [window.isSecureContext, typeof crypto.randomUUID]"), [True, "function"])
        self.assertEqual(driver.run("return window.__kavrinViolations"), [])
        with open(os.path.join(OUT, "page.png"), "wb") as f:
            f.write(base64.b64decode(driver.call("GET", "/screenshot")))

    @unittest.skipUnless(REAL, "the page project has built no page")
    def test_the_programs_page_compares_with_its_readers_in_the_engine_workers(self):
        # The PDF and text readers run in workers of their own started inside the engine workers.
        # A reader that cannot start leaves its questions unanswered, which the result shows as a
        # reader failure; with both running the page finds what the native program finds.
        sheets = os.path.join(self.home, "sheets")
        subprocess.run([os.path.join(TOP, "scripts/make-examples"), "--sheets", sheets], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([os.path.join(BIN, "kavrin-sample-sheets"), sheets, "deliveries"], check=True,
                       stdout=subprocess.DEVNULL)
        native = subprocess.run([os.path.join(BIN, "kavrin"), "compare", f"{sheets}/quote", f"{sheets}/order",
                                 "--output", os.path.join(self.home, "native"), "--formats", "json"],
                                stdout=subprocess.DEVNULL)
        self.assertLessEqual(native.returncode, 2)
        with open(os.path.join(self.home, "native/result.json"), encoding="utf-8") as f:
            native_codes = sorted(set(re.findall(r'"code": ?"([^"]+)"', f.read())))
        driver = Driver(self.home, binary=REAL)
        self.addCleanup(lambda: end_process(driver.close()))
        driver.wait_for("const m = document.querySelector('main'); return m && m.dataset.engine === 'ready'", timeout=60)
        for name, folder in (("sample pair", os.path.join(TOP, "examples")), ("pair with sheets", sheets)):
            with self.subTest(name):
                outcome = driver.run_async(COMPARE, delivery(f"{folder}/quote"), delivery(f"{folder}/order"),
                                           timeout=180)
                self.assertIsNone(outcome["problem"], outcome)
                self.assertGreaterEqual(outcome["positions"], 6)
                self.assertFalse([code for code in outcome["codes"] if code.endswith("_reader_failed")])
                if folder == sheets:
                    self.assertEqual(outcome["codes"], native_codes)
                    self.assertIn("sheet.scan_registered", outcome["codes"])
        self.assertEqual(driver.run("return window.__kavrinViolations"), [])

    @unittest.skipUnless(REAL, "the page project has built no page")
    def test_a_walk_through_the_sample_comparison(self):
        driver = Driver(self.home, binary=REAL)
        self.addCleanup(lambda: end_process(driver.close()))
        driver.wait_for("return document.querySelector('main[data-engine=\"ready\"]') !== null", timeout=60)
        # Folders reach the page both ways: the chooser's folder mode and dropped file-system entries.
        self.assertEqual(driver.run(
            "return ['webkitdirectory' in HTMLInputElement.prototype,"
            " typeof DataTransferItem.prototype.webkitGetAsEntry]"), [True, "function"])
        driver.run("document.querySelector('[data-action=\"sample\"]').click()")
        run = driver.wait_for("const m = document.querySelector('main');"
                              " return m.dataset.running === 'no' && m.dataset.run", timeout=90)
        self.assertTrue(run)
        self.assertEqual(driver.run("return document.querySelectorAll('[role=\"option\"]').length"), 7)
        driver.run("document.body.focus(); window.dispatchEvent(new KeyboardEvent('keydown', {key: 'j'}))")
        selected = driver.wait_for("return document.querySelector('[role=\"option\"][aria-selected=\"true\"]')?.dataset.id")
        driver.run("document.querySelector('[data-action=\"query\"]').click()")
        self.assertEqual(driver.wait_for(
            f"return document.querySelector('[role=\"option\"][data-id=\"{selected}\"] .kv-mark')?.textContent"), "→")
        with open(os.path.join(OUT, "walk.png"), "wb") as f:
            f.write(base64.b64decode(driver.call("GET", "/screenshot")))

    @unittest.skipUnless(REAL, "the page project has built no page")
    def test_a_chosen_folder_keeps_the_paths_below_it(self):
        # The shell answers the folder chooser with the folder's files, which WebKit names by their
        # file names alone, after announcing their names below the folder. Automation answers file
        # choosers itself, so the test makes the announcement and hands the same files over.
        names = ["offer/plate.dxf", "offer/sub/plate.dxf", "offer/sub/list.csv"]
        for name in names:
            os.makedirs(os.path.dirname(os.path.join(self.home, name)), exist_ok=True)
            with open(os.path.join(self.home, name), "w", encoding="utf-8") as f:
                f.write(name)
        driver = Driver(self.home, binary=REAL)
        self.addCleanup(lambda: end_process(driver.close()))
        driver.wait_for("return document.querySelector('main[data-engine=\"ready\"]') !== null", timeout=60)
        driver.run("const { session } = window.kavrin; const put = session.put.bind(session);"
                   " session.put = (side, files) => { window.__picked = files.map((f) => f.webkitRelativePath || f.name);"
                   " return put(side, files); };")
        element = driver.call("POST", "/element", {"using": "css selector", "value": "[data-chooser=\"folder\"]"})
        chooser = next(iter(element.values()))
        for announced, expected in ((names, names), (None, ["plate.dxf", "plate.dxf", "list.csv"])):
            with self.subTest(announced=announced is not None):
                if announced:
                    driver.run("window.dispatchEvent(new CustomEvent('kavrin-folder-names', {detail: arguments[0]}))",
                               announced)
                driver.run("window.__picked = null")
                driver.call("POST", f"/element/{chooser}/value",
                            {"text": "\n".join(os.path.join(self.home, name) for name in names)})
                self.assertEqual(driver.wait_for("return window.__picked"), expected)

    @unittest.skipUnless(REAL, "the page project has built no page")
    def test_the_3d_view_draws_in_the_window(self):
        """The sample STEP pair compared in the window; its scene, which needs the solid module,
        is answered here with two boxes, so the page's own renderer draws through the web
        view's WebGL 2 (Mesa's software GL under Xvfb)."""
        driver = Driver(self.home, binary=REAL)
        self.addCleanup(lambda: end_process(driver.close()))
        driver.wait_for("return document.querySelector('main[data-engine=\"ready\"]') !== null", timeout=60)
        self.assertTrue(driver.run("return !!document.createElement('canvas').getContext('webgl2')"))
        matches = driver.run_async(SAMPLE_MODELS)
        self.assertTrue(isinstance(matches, list) and matches, matches)
        model = next(m for m in matches if m[1].endswith(".step"))
        driver.run(f"window.kavrin.session.select({json.dumps(model[0])})")
        drawn = driver.wait_for("const c = document.querySelector('.kv-panel-stage canvas');"
                                " return c && c.hasAttribute('drawn') && [c.getAttribute('triangles'),"
                                " Number(c.getAttribute('drawn')), Number(c.getAttribute('removed'))]", timeout=30)
        self.assertEqual(drawn[0], "36")
        self.assertGreater(drawn[1], 20)
        self.assertGreater(drawn[2], 0)
        with open(os.path.join(OUT, "solid.png"), "wb") as f:
            f.write(base64.b64decode(driver.call("GET", "/screenshot")))

    def test_page_loads_secure_under_its_policy(self):
        driver = self.start()
        facts = driver.run("return window.pageFacts")
        self.assertEqual(facts, {"secure": True, "uuid": "function", "evalBlocked": True, "violations": []})
        self.assertEqual(driver.run("return document.title"), "Kavrin")
        self.assertEqual(driver.call("GET", "/url"), "kvapp://localhost/index.html")
        with open(os.path.join(OUT, "window.png"), "wb") as f:
            f.write(base64.b64decode(driver.call("GET", "/screenshot")))
        # Inline scripts run only by the hashes the shell added to the page's policy.
        driver.call("POST", "/url", {"url": "kvapp://localhost/docs/inline.html"})
        self.assertEqual(driver.run("return [window.first, window.second]"), [1, 2])

    def test_command_channel(self):
        driver = self.start()
        cases = [
            ("look_for_update", {}, ["err", "no_updates"]),
            ("update", None, ["err", "no_updates"]),
            ("go_back", {}, ["err", "no_updates"]),  # not run from an AppImage
            ("About", {}, ["err", "command About not allowed"]),
            ("shelf_Names", {"kind": "projects"}, ["err", "command shelf_Names not allowed"]),
            ("plugin:dialog|message", {}, ["err", "command plugin:dialog|message not allowed"]),
        ]
        for name, payload, expected in cases:
            self.assertEqual(driver.invoke(name, payload), expected, name)
        # Raw bytes travel with their headers.
        self.assertEqual(driver.invoke("look_for_update", b"\x00\x01\xff", {"x-name": "a.bin"}),
                         ["err", "no_updates"])

    def test_commands_on_the_station(self):
        downloads = os.path.join(self.home, "Downloads")
        os.makedirs(os.path.join(self.home, ".config"))
        with open(os.path.join(self.home, ".config/user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
        driver = self.start()
        status, about = driver.invoke("about")
        self.assertEqual(status, "ok", about)
        self.assertEqual(about, {"version": "0.1.0", "folder": None, "status": {"phase": "off", "events": []},
                                 "saved": downloads, "updates": False, "previous": None})
        body = bytes(range(256)) * 64
        self.assertEqual(driver.invoke("save_file", body, {"x-name": "%C3%84nderung%201.pdf"}),
                         ["ok", os.path.join(downloads, "Änderung 1.pdf")])
        with open(os.path.join(downloads, "Änderung 1.pdf"), "rb") as f:
            self.assertEqual(f.read(), body)
        name = "0a1b2c3d-0000-4000-8000-00000000000f.json"
        self.assertEqual(driver.invoke("shelf_write", body, {"x-kind": "projects", "x-name": name}), ["ok", None])
        self.assertEqual(driver.invoke("shelf_names", {"kind": "projects"}), ["ok", [name]])
        self.assertEqual(driver.invoke("shelf_read", {"kind": "projects", "name": name}), ["ok", list(body)])
        self.assertEqual(driver.invoke("watch", {"path": "jobs", "on": True, "locale": "de"}), ["err", "no_folder"])
        self.assertEqual(driver.invoke("watch", {"path": "/jobs"}), ["err", "command watch: argument on is missing"])

    def test_no_navigation_away_and_no_new_window(self):
        driver = self.start()
        driver.run("document.body.insertAdjacentHTML('beforeend', '<a id=out href=\"https://example.com/\">x</a>');"
                   "document.getElementById('out').click();")
        driver.run("location.href = 'http://kvapp.localhost/index.html'")
        time.sleep(1)
        self.assertEqual(driver.call("GET", "/url"), "kvapp://localhost/index.html")
        self.assertTrue(driver.run("return window.pageFacts !== undefined"))
        self.assertIsNone(driver.run("return window.open('kvapp://localhost/help.html')"))
        time.sleep(0.5)
        self.assertEqual(len(driver.call("GET", "/window/handles")), 1)

    def test_data_folder_and_second_start(self):
        # A relative XDG_DATA_HOME is ignored: nothing lands below the working folder.
        self.addCleanup(os.chdir, os.getcwd())
        os.chdir(self.home)
        driver = self.start(XDG_DATA_HOME="rel/dir")
        data = os.path.join(self.home, ".local/share/app.kavrin.desktop")
        self.assertEqual(stat.S_IMODE(os.stat(data).st_mode), 0o700)
        self.assertFalse(os.path.exists(os.path.join(self.home, "rel")))
        second = subprocess.run([PLAIN], env=environment(self.home), timeout=20,
                                capture_output=True, text=True)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(len(driver.call("GET", "/window/handles")), 1)
        self.assertTrue(driver.run("return document.hasFocus()"))

    def test_restart_keeps_a_working_window_and_local_storage(self):
        driver = self.start()
        driver.run("localStorage.setItem('kv-kept', 'yes')")
        pid = driver.program_pid()
        try:
            driver.run("window.__KAVRIN_SHELL__.invoke('restart'); return 0")
        except AssertionError:
            pass  # the page may go with the old image before the script returns
        time.sleep(4)
        os.kill(pid, 0)  # the same process, a new image
        # The new image owns the bus name: a further start hands over to it and ends.
        second = subprocess.run([PLAIN], env=environment(self.home), timeout=20,
                                capture_output=True, text=True)
        self.assertEqual(second.returncode, 0, second.stderr)
        end_process(pid)
        again = self.start()
        self.assertEqual(again.run("return localStorage.getItem('kv-kept')"), "yes")

    def test_setup_failure(self):
        ran = subprocess.run([PLAIN], env=environment(self.home, XDG_DATA_HOME="/proc/kavrin"),
                             timeout=20, capture_output=True, text=True)
        self.assertEqual(ran.returncode, 1)
        self.assertTrue(ran.stderr.startswith("Failed to setup app: /proc/kavrin"), ran.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
