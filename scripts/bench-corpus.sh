#!/usr/bin/env bash
# Builds the benchmark corpus from files already on this machine, in three parts:
#   text   plain text: licences, manual pages (un-gzipped), documentation, C headers
#   exe    executables and shared libraries
#   mixed  a tree of everything: sources, text, binaries, images, compressed files, data
# Each part is a folder OUT/PART/ holding the chosen files under their original paths
# and one file OUT/PART.bin with all of them joined in name order (for the in-memory
# measures). A part holds about PART_MB megabytes (default 16).
#
# The choice is deterministic on a given machine: candidates are ordered by a hash
# of their path (which spreads the choice over packages instead of taking the first
# folders in alphabetical order) and taken until the budget is reached. Running it
# again with the same arguments rebuilds the same corpus; an existing complete corpus
# is kept.
# Usage: bench-corpus.sh OUT [PART_MB]
set -euo pipefail

out=${1:?usage: bench-corpus.sh OUT [PART_MB]}
part_mb=${2:-16}

if [[ -f "$out/.complete-$part_mb" ]]; then
  echo "bench-corpus: $out is ready"
  exit 0
fi
rm -rf "$out"
mkdir -p "$out"

python3 - "$out" "$part_mb" <<'PYTHON'
import gzip
import hashlib
import os
import stat
import sys

out = sys.argv[1]
budget = int(sys.argv[2]) << 20


def walk(roots, accept):
    """Regular files (no symbolic links) under roots that accept(path) takes."""
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in files:
                path = os.path.join(folder, name)
                try:
                    st = os.lstat(path)
                except OSError:
                    continue
                if stat.S_ISREG(st.st_mode) and st.st_size > 0 and os.access(path, os.R_OK):
                    if accept(path, st.st_size):
                        yield path


def spread(paths, salt):
    return sorted(set(paths), key=lambda p: hashlib.sha1((salt + p).encode()).hexdigest())


def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def contents(path):
    """The bytes a corpus file gets: manual pages un-gzipped, other files as they are."""
    with open(path, "rb") as f:
        data = f.read()
    if path.startswith("/usr/share/man/") and path.endswith(".gz"):
        try:
            data = gzip.decompress(data)
        except (OSError, EOFError):
            return None
    return data


def take(part, candidates, salt, limit, max_file):
    """Copies candidates, in hash order, into OUT/part/ until limit bytes are taken."""
    taken = 0
    for path in spread(candidates, salt):
        if taken >= limit:
            break
        data = contents(path)
        if data is None or len(data) == 0 or len(data) > max_file:
            continue
        target = os.path.join(out, part, path.lstrip("/"))
        if target.endswith(".gz") and path.startswith("/usr/share/man/"):
            target = target[:-3]
        if os.path.exists(target):
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        taken += len(data)
    return taken


MB = 1 << 20
plain_doc = lambda p, s: not p.endswith((".gz", ".xz", ".bz2", ".png", ".jpg", ".gif", ".pdf"))
header = lambda p, s: p.endswith((".h", ".hpp", ".hh"))
man_page = lambda p, s: p.endswith(".gz") and "/man" in p
elf = lambda p, s: is_elf(p)
shared_lib = lambda p, s: ".so" in os.path.basename(p) and is_elf(p)

# text: a quarter each from manual pages, documentation (with the licences), headers,
# and what is left over from the last.
text = 0
text += take("text", walk(["/usr/share/common-licenses"], lambda p, s: True), "t", budget // 8, 4 * MB)
text += take("text", walk(["/usr/share/man"], man_page), "t", budget // 4, 2 * MB)
text += take("text", walk(["/usr/share/doc"], plain_doc), "t", budget // 8, 2 * MB)
text += take("text", walk(["/usr/include"], header), "t", budget - text, 2 * MB)

# exe: programs and shared libraries in equal shares.
exe = take("exe", walk(["/usr/bin"], elf), "e", budget // 2, 4 * MB)
exe += take("exe", walk(["/usr/lib/x86_64-linux-gnu", "/usr/lib"], shared_lib), "e", budget - exe, 4 * MB)

# mixed: sources, text, binaries, images, already compressed files and data.
python_lib = [p for p in ("/usr/lib/python3.11", "/usr/lib/python3") if os.path.isdir(p)]
mixed = 0
mixed += take("mixed", walk(python_lib, lambda p, s: p.endswith(".py")), "m", budget * 3 // 16, 1 * MB)
mixed += take("mixed", walk(["/usr/share/doc", "/usr/share/common-licenses"], plain_doc), "m", budget // 8, 1 * MB)
mixed += take("mixed", walk(["/usr/bin", "/usr/lib/x86_64-linux-gnu"], elf), "m", budget // 4, 2 * MB)
mixed += take("mixed", walk(["/usr/share/icons", "/usr/share/pixmaps"],
                            lambda p, s: p.endswith((".png", ".svg", ".xpm"))), "m", budget // 8, 1 * MB)
mixed += take("mixed", walk(["/usr/share/doc"], lambda p, s: p.endswith(".gz")), "m", budget // 16, 1 * MB)
mixed += take("mixed", walk(["/usr/share/zoneinfo", "/usr/share/i18n", "/usr/share/perl",
                             "/usr/share/perl5", "/usr/share/X11"], lambda p, s: True), "m", budget - mixed, 1 * MB)

for part in ("text", "exe", "mixed"):
    root = os.path.join(out, part)
    files = sorted(walk([root], lambda p, s: True))
    size = 0
    with open(os.path.join(out, part + ".bin"), "wb") as joined:
        for path in files:
            with open(path, "rb") as f:
                data = f.read()
            joined.write(data)
            size += len(data)
    print(f"bench-corpus: {part}: {len(files)} files, {size / MB:.1f} MB")
PYTHON

touch "$out/.complete-$part_mb"
