#!/usr/bin/env python3
"""Decodes every picture of a corpus with ImageMagick, the independent decoder that the full
picture reader is checked against, into raw 8-bit RGBA beside the picture (NAME.rgba) and lists
them in references.txt as "NAME WIDTH HEIGHT", one a line, folders relative to the corpus.

Without ImageMagick the list says so on its first line, "unavailable: REASON", and the tests
that compare skip with that reason.

    picture_references.py CORPUS FOLDER...
"""
import shutil
import subprocess
import sys
from pathlib import Path


# ImageMagick's converter by the names its packages give it, the versioned one first: the
# plain name may stand for something else on a machine. Its streaming tool is no substitute:
# it hands out the rows of an OS/2 bitmap in file order, upside down.
CONVERTERS = ("convert-im6.q16", "magick", "convert")


def decode(converter: str, picture: Path) -> tuple[int, int]:
    size = subprocess.run([converter, f"{picture}[0]", "-format", "%w %h", "info:"],
                          check=True, capture_output=True, text=True).stdout.split()
    # The samples as they are, without gamma or a background applied: a gAMA chunk makes
    # ImageMagick call the pixels linear and convert them, unless told they are sRGB already.
    # 16 bits are rounded to 8.
    subprocess.run([converter, f"{picture}[0]", "-set", "colorspace", "sRGB", "-depth", "8",
                    f"rgba:{picture}.rgba"],
                   check=True, capture_output=True)
    return int(size[0]), int(size[1])


def main() -> int:
    corpus = Path(sys.argv[1])
    listing = corpus / "references.txt"
    converter = next((name for name in CONVERTERS if shutil.which(name)), None)
    if converter is None:
        listing.write_text("unavailable: ImageMagick is not installed\n")
        return 0
    lines = []
    for folder in sys.argv[2:]:
        for picture in sorted((corpus / folder).glob("*.[bp][mn][pg]")):
            width, height = decode(converter, picture)
            lines.append(f"{picture.relative_to(corpus).as_posix()} {width} {height}\n")
    listing.write_text("".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
