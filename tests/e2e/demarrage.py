#!/usr/bin/env python3
"""The real carrelune program under the test run's X server.

First start in an empty home: the advice box comes before the main window,
the settings file holds every default, the grid on screen has its gaps and
cells where the geometry puts them, and Fichier > Quitter ends the program.
Second start: the main window comes straight up and the settings file is
left as it was.

Usage: demarrage.py PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

SKIPPED = 77
WAIT = 10.0  # seconds: every wait for the program is bounded by this

# Default geometry of the window and the grid.
CLIENT_W, CLIENT_H = 551, 555
PANEL_LEFT, PANEL_TOP, PANEL_SIZE = 31, 13, 495
CELL = 52
CELL_STARTS = [3, 57, 111, 168, 222, 276, 333, 387, 441]
# Cell 0 holds the cursor after start: a one-pixel bar at x 26, y 2 to 45.
CURSOR_X, CURSOR_Y0, CURSOR_Y1 = 26, 2, 46

BLACK, WHITE = (0, 0, 0), (255, 255, 255)


class Failure(Exception):
    pass


def tool(*args, check=True):
    """Runs an X tool; its output, or None when it found nothing."""
    try:
        r = subprocess.run(args, capture_output=True, text=True, timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(args)} did not finish within {WAIT:.0f} s")
    if r.returncode != 0:
        if check:
            raise Failure(f"{' '.join(args)} failed ({r.returncode}): {r.stderr.strip()}")
        return None
    return r.stdout


def wait_for(what, probe, program=None):
    """Polls probe() until it returns something true, at most WAIT seconds."""
    deadline = time.monotonic() + WAIT
    while True:
        result = probe()
        if result:
            return result
        if program is not None:
            program.check_alive(what)
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {WAIT:.0f} s waiting for {what}")
        time.sleep(0.05)


class Program:
    def __init__(self, binary, home, config, workdir, tag):
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config)
        self.out_path = os.path.join(workdir, f"{tag}.out")
        self.out = open(self.out_path, "w")
        self.proc = subprocess.Popen([binary], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=subprocess.STDOUT)

    def output(self):
        self.out.flush()
        with open(self.out_path) as f:
            return f.read().strip()

    def check_alive(self, what):
        code = self.proc.poll()
        if code is not None:
            raise Failure(f"the program ended with code {code} while waiting for {what}; "
                          f"its output: {self.output() or '(none)'}")

    def windows(self):
        """Visible top-level windows of the program: [(id, exact title)]."""
        found = tool("xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), check=False)
        result = []
        for wid in (found or "").split():
            name = tool("xdotool", "getwindowname", wid, check=False)
            if name is not None:
                result.append((wid, name.rstrip("\n")))
        return result

    def wait_exit(self, what):
        try:
            code = self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running {WAIT:.0f} s after {what}")
        if code != 0:
            raise Failure(f"the program ended with code {code} after {what}; "
                          f"its output: {self.output() or '(none)'}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.out.close()


class Shot:
    """A screenshot of one window, 8-bit RGB."""

    def __init__(self, wid, path):
        tool("import", "-window", wid, "-depth", "8", "ppm:" + path)
        with open(path, "rb") as f:
            data = f.read()
        fields, pos = [], 0
        while len(fields) < 4:  # magic, width, height, maxval, with comments allowed
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure(f"unexpected screenshot format {fields[0]!r} maxval {fields[3]!r}")
        self.w, self.h = int(fields[1]), int(fields[2])
        self.px = data[pos + 1:pos + 1 + self.w * self.h * 3]
        if len(self.px) != self.w * self.h * 3:
            raise Failure("screenshot truncated")
        self.path = path

    def __call__(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])


def cell_span(offset):
    """(cell index, offset inside the cell) along one axis of the panel, or None in a gap."""
    for i, start in enumerate(CELL_STARTS):
        if start <= offset < start + CELL:
            return i, offset - start
    return None


def grid_faults(shot, top):
    """What is wrong with the grid in the shot, the client area starting at `top`."""
    faults = []
    x0, y0 = PANEL_LEFT, top + PANEL_TOP
    for dy in range(PANEL_SIZE):
        row = cell_span(dy)
        for dx in range(PANEL_SIZE):
            col = cell_span(dx)
            got = shot(x0 + dx, y0 + dy)
            if row is None or col is None:
                want, where = BLACK, "grid line"
            else:
                n = row[0] * 9 + col[0]
                cx, cy = col[1], row[1]
                on_cursor = n == 0 and cx == CURSOR_X and CURSOR_Y0 <= cy < CURSOR_Y1
                want = BLACK if on_cursor else WHITE
                where = f"cell {n} ({cx},{cy})" + (" cursor bar" if on_cursor else "")
            if got != want:
                faults.append(f"panel ({dx},{dy}) {where}: {got}, expected {want}")
                if len(faults) >= 10:
                    return faults
    # The panel ends where the geometry says: the client background around it.
    for x, y, where in ((x0 - 1, y0 + 100, "left of"), (x0 + 100, y0 - 1, "above"),
                        (x0 + PANEL_SIZE, y0 + 100, "right of"), (x0 + 100, y0 + PANEL_SIZE, "below")):
        if shot(x, y) in (BLACK, WHITE):
            faults.append(f"pixel {where} the panel at ({x},{y}) is {shot(x, y)}, not the window background")
    return faults


def dark(rgb, limit):
    return max(rgb) < limit


def menu_titles(shot, bar_height):
    """Column spans of the menu titles drawn on the bar, left to right."""
    background = shot(shot.w - 20, bar_height // 2)
    # The bar's own frame is a few pixels at its ends: not a title.
    inked = [False] * 3
    for x in range(3, shot.w - 3):
        inked.append(any(abs(a - b) > 40 for y in range(2, bar_height - 2)
                         for a, b in zip(shot(x, y), background)))
    spans, start, gap = [], None, 0
    for x, ink in enumerate(inked + [False] * 12):
        if ink:
            if start is None:
                start = x
            gap, end = 0, x
        elif start is not None:
            gap += 1
            if gap > 8:  # wider than a space between words, narrower than between titles
                spans.append((start, end))
                start = None
    return spans


def check_menu_bar(shot, bar_height):
    """Fichier and Aide drawn enabled, Edition, Jeu and Points de reprise disabled."""
    spans = menu_titles(shot, bar_height)
    if len(spans) != 5:
        raise Failure(f"expected 5 menu titles on the menu bar, found {len(spans)} at columns {spans}")
    for i, (a, b) in enumerate(spans):
        darkest = min(max(shot(x, y)) for x in range(a, b + 1) for y in range(2, bar_height - 2))
        enabled = i in (0, 4)
        if enabled and darkest > 60:
            raise Failure(f"menu title {i} (columns {a}-{b}) is not drawn as enabled: darkest {darkest}")
        if not enabled and darkest < 100:
            raise Failure(f"menu title {i} (columns {a}-{b}) is not drawn as disabled: darkest {darkest}")
    return spans


def check_main_window(program, wid, workdir, tag):
    """The window size, the grid, the menu bar; returns the menu title spans
    and the height of the menu bar."""
    geo = {}
    for line in tool("xdotool", "getwindowgeometry", "--shell", wid).split():
        k, _, v = line.partition("=")
        geo[k] = v
    width, height = int(geo["WIDTH"]), int(geo["HEIGHT"])
    bar = height - CLIENT_H
    if width != CLIENT_W or not 15 <= bar <= 60:
        raise Failure(f"main window is {width}x{height}: expected {CLIENT_W} wide and "
                      f"{CLIENT_H} high below a menu bar of 15 to 60 pixels")
    if (geo["X"], geo["Y"]) != ("282", "146"):
        raise Failure(f"main window placed at {geo['X']},{geo['Y']}, expected 282,146")
    path = os.path.join(workdir, f"{tag}.ppm")
    last = ["no screenshot taken"]

    def grid_drawn():
        shot = Shot(wid, path)
        last[:] = grid_faults(shot, bar)
        return shot if not last else None

    try:
        shot = wait_for("the grid to be drawn", grid_drawn, program)
    except Failure as e:
        kept = os.path.abspath(f"{tag}-failed.ppm")
        if os.path.exists(path):
            shutil.copyfile(path, kept)
            e = Failure(f"{e}; screenshot kept in {kept}")
        raise Failure(f"{e}; first faults:\n  " + "\n  ".join(last))
    # The snapshot counter's label stands below the panel.
    label_ink = sum(dark(shot(x, y), 100) for x in range(5, 120)
                    for y in range(bar + 513, min(bar + 533, shot.h)))
    if label_ink < 20:
        raise Failure("no text below the grid where the snapshot counter stands")
    return check_menu_bar(shot, bar), bar


def check_settings(path):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as e:
        raise Failure(f"settings file {path} unreadable: {e}")
    if root.tag != "XMLReg":
        raise Failure(f"settings file root is {root.tag}, expected XMLReg")

    def key(parent, name):
        found = [k for k in parent.findall("Key") if k.get("Name") == name]
        if len(found) != 1:
            raise Failure(f"settings file: expected one key {name}, found {len(found)}")
        return found[0]

    settings = key(key(key(root, "HKEY_CURRENT_USER"), "Software"), "CarreluneLaz")
    codes = key(settings, "Touches")
    for k, count in ((settings, 83), (codes, 37)):
        n = len(k.findall("Value"))
        if n != count:
            raise Failure(f"settings file: key {k.get('Name')} holds {n} values, expected {count}")
    expected = [
        (settings, "CheminDefaut", "2", ""), (settings, "CouleurTuple4", "1", "16711935"),
        (settings, "DimCase", "1", "52"), (settings, "TailleHorizontaleForm", "1", "551"),
        (settings, "TailleVerticaleForm", "1", "555"), (settings, "NomPoliceGrand", "2", "DejaVu Sans Mono"),
        (settings, "BoldPetit", "1", "1"), (settings, "PosYChiffre9", "1", "36"),
        (settings, "MRU0", "2", ""), (settings, "MRU5", "2", ""),
        (settings, "PrtTop_Nom_Pb", "1", "514"),
        (codes, "Touchetab", "1", "9"), (codes, "Touche4", "1", "222"), (codes, "ToucheX", "1", "88"),
    ]
    for k, name, typ, text in expected:
        values = [v for v in k.findall("Value") if v.get("Name") == name]
        if len(values) != 1:
            raise Failure(f"settings file: expected one value {name}, found {len(values)}")
        got = (values[0].get("Type"), values[0].text or "")
        if got != (typ, text):
            raise Failure(f"settings file: {name} is type {got[0]} {got[1]!r}, expected type {typ} {text!r}")


def quit_from_menu(program, wid, spans, bar_height):
    """Fichier, then its last item, Quitter, with the keyboard."""
    fichier = spans[0]
    tool("xdotool", "mousemove", "--window", wid, str((fichier[0] + fichier[1]) // 2),
         str(bar_height // 2), "click", "1")
    wait_for("the Fichier menu to open", lambda: len(program.windows()) > 1, program)
    tool("xdotool", "key", "Up", "Return")
    program.wait_exit("Fichier > Quitter")


def answer_box_then_main_window(program, box):
    """The program's first window must be the message box `box`, titled
    'carrelune', alone: it is answered with Return, and the main window,
    then alone, is returned once it shows."""
    seen = wait_for(f"the {box}", program.windows, program)
    names = [name for _, name in seen]
    if names != ["carrelune"]:
        raise Failure(f"expected the {box} titled 'carrelune' alone first, saw {names}")
    tool("xdotool", "windowfocus", "--sync", seen[0][0])
    tool("xdotool", "key", "Return")

    def main_window_alone():
        w = program.windows()
        return w if [n for _, n in w] == ["Carrelune"] else None

    return wait_for(f"the {box} to close and the main window to show", main_window_alone, program)[0][0]


def first_start(binary, home, config, workdir):
    program = Program(binary, home, config, workdir, "first")
    try:
        wid = answer_box_then_main_window(program, "advice box")
        spans, bar = check_main_window(program, wid, workdir, "first")
        reg = os.path.join(config, "carrelune", "reg.xml")
        if not os.path.isfile(reg):
            raise Failure(f"no settings file written at {reg}")
        if os.path.exists(os.path.join(home, ".config")):
            raise Failure("the settings went under HOME/.config although XDG_CONFIG_HOME is set")
        check_settings(reg)
        quit_from_menu(program, wid, spans, bar)
    finally:
        program.stop()


def second_start(binary, home, config, workdir):
    reg = os.path.join(config, "carrelune", "reg.xml")
    with open(reg, "rb") as f:
        before = f.read()
    stamp = os.stat(reg).st_mtime_ns
    program = Program(binary, home, config, workdir, "second")
    try:
        seen = wait_for("the main window", program.windows, program)
        names = [name for _, name in seen]
        if names != ["Carrelune"]:
            raise Failure(f"expected the main window 'Carrelune' first and alone, saw {names}")
        wid = seen[0][0]
        spans, bar = check_main_window(program, wid, workdir, "second")
        quit_from_menu(program, wid, spans, bar)
    finally:
        program.stop()
    with open(reg, "rb") as f:
        after = f.read()
    if after != before or os.stat(reg).st_mtime_ns != stamp:
        raise Failure("the second start rewrote the settings file")


def no_display(why):
    """Without an X server the test cannot say anything: skipped, not passed;
    under scripts/test (which sets CARRELUNE_ECRAN_EXIGE), failed."""
    if os.environ.get("CARRELUNE_ECRAN_EXIGE"):
        print(f"FAILED: {why}, and this run needs one (CARRELUNE_ECRAN_EXIGE)")
        return 1
    print(f"SKIPPED: {why}")
    return SKIPPED


def run_steps(script, steps):
    """Runs each (label, step) against the program named on the command line,
    in a fresh home whose configuration folder is left for the program to
    create; the exit code of the script."""
    if len(sys.argv) != 2:
        print(f"usage: {script} PATH_TO_CARRELUNE", file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    for t in ("xdotool", "import"):
        if os.environ.get("DISPLAY") and shutil.which(t) is None:
            print(f"FAILED: {t} is not installed (scripts/setup installs it)")
            return 1
    if not os.environ.get("DISPLAY"):
        return no_display("no DISPLAY")
    if subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True).returncode != 0:
        return no_display(f"no X server answers on DISPLAY {os.environ['DISPLAY']}")
    top = tempfile.mkdtemp(prefix="carrelune-e2e-")
    home, config = os.path.join(top, "home"), os.path.join(top, "config")
    os.mkdir(home)
    label = steps[0][0]
    try:
        for label, step in steps:
            step(binary, home, config, top)
            print(f"ok: {label}")
    except Failure as e:
        print(f"FAILED: {label}: {e}")
        return 1
    except OSError as e:
        print(f"FAILED: {label}: cannot start {binary}: {e}")
        return 1
    finally:
        shutil.rmtree(top, ignore_errors=True)
    return 0


def main():
    return run_steps("demarrage.py", (("first start", first_start), ("second start", second_start)))


if __name__ == "__main__":
    sys.exit(main())
