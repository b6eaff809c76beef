#!/usr/bin/env python3
"""The real carrelune program started on a hand-edited reg.xml whose window
width is 100000: it tells which setting it set right, then shows a window of
the default width with its grid drawn (checked on a screenshot), and leaves
the file as the user wrote it.

Usage: reglages_hostiles.py PATH_TO_CARRELUNE. Exits 77 (skipped) without a display.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demarrage import (Failure, Program, answer_box_then_main_window, check_main_window,  # noqa: E402
                       quit_from_menu, run_steps)

STORE = """<?xml version="1.0" encoding="utf-8"?>
<XMLReg>
  <Key Name="HKEY_CURRENT_USER">
    <Key Name="Software">
      <Key Name="CarreluneLaz">
        <Value Name="TailleHorizontaleForm" Type="1">100000</Value>
      </Key>
    </Key>
  </Key>
</XMLReg>
"""


def start_on_a_width_of_100000(binary, home, config, workdir):
    folder = os.path.join(config, "carrelune")
    os.makedirs(folder)
    reg = os.path.join(folder, "reg.xml")
    with open(reg, "w") as f:
        f.write(STORE)
    program = Program(binary, home, config, workdir, "width")
    try:
        wid = answer_box_then_main_window(program, "message box")
        # 551 wide, 555 high, the grid where the default geometry puts it.
        spans, bar = check_main_window(program, wid, workdir, "width")
        quit_from_menu(program, wid, spans, bar)
    finally:
        program.stop()
    with open(reg) as f:
        if f.read() != STORE:
            raise Failure("the start rewrote the user's settings file")


def main():
    return run_steps("reglages_hostiles.py",
                     (("a width of 100000 starts a window of the default width", start_on_a_width_of_100000),))


if __name__ == "__main__":
    sys.exit(main())
