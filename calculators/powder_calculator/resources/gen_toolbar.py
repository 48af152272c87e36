#!/usr/bin/python3
"""Writes the strip of Grelland's toolbar with the suite's toolbar pictograms
(platform/guikit/tools/pictograms.py). Run in any folder; with --check,
compares the committed files with fresh ones instead."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "platform" / "guikit" / "tools"))
import pictograms  # noqa: E402

if __name__ == "__main__":
    sys.exit(pictograms.write_strips("--check" in sys.argv, Path(__file__).parent))
