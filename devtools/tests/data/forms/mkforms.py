#!/usr/bin/env python3
"""Makes the binary form files of the generator's tests with Free Pascal's own converter.

The text forms (*.txt) are written by hand, except that Image1's picture data in panel.txt is
made here (70,000 bytes, so the binary property is longer than 64 KiB). Free Pascal's
ObjectTextToBinary turns each into the binary form file (*.dfm) that the tests read, so they
check the reader against an independent writer of the format:

    fpc -FE/tmp/fpcforms mkforms.pas
    /tmp/fpcforms/mkforms panel.txt unknown.txt int32.txt

Neither the build nor the tests need Free Pascal: the .dfm files are committed.
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def picture_data(size):
    data = bytes((i * 7 + 3) & 255 for i in range(size))
    lines = []
    for i in range(0, len(data), 32):
        lines.append("      " + data[i:i + 32].hex().upper())
    return "{\n" + "\n".join(lines) + "}"


def main():
    with open(os.path.join(HERE, "panel.txt.in")) as f:
        text = f.read().replace("@PICTURE@", picture_data(70000))
    with open(os.path.join(HERE, "panel.txt"), "w") as f:
        f.write(text)
    work = tempfile.mkdtemp(prefix="fpcforms-")
    subprocess.run(["fpc", "-FE" + work, os.path.join(HERE, "mkforms.pas")], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(work, "mkforms"), "panel.txt", "unknown.txt", "int32.txt"], cwd=HERE, check=True)
    os.remove(os.path.join(HERE, "panel.txt"))
    for f in os.listdir(work):
        os.remove(os.path.join(work, f))
    os.rmdir(work)
    for f in ("mkforms.o",):
        if os.path.exists(os.path.join(HERE, f)):
            os.remove(os.path.join(HERE, f))


if __name__ == "__main__":
    main()
