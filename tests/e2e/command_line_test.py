#!/usr/bin/env python3
"""The program's command line, run against the program: `gauss FILE` gives the very bytes of
typing FILE at the prompt on every whole-run case of one name, without reading standard input;
the options and their faults give their statuses and their one line on standard error; every
option --help names is in the manual page.

usage: command_line_test.py VERSION MANUAL_PAGE PROGRAM
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_run_cases  # noqa: E402

SCREEN_AND_PROMPT = b"\n" * 25 + b"\nInput filename: "
HINT = "; see 'gauss --help'"

version, manual, program = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
failures = []


def run(args, cwd, env=None, stdin_path=None):
    """The program's status, standard output, standard error, and how many bytes of its
    standard input it read (from a file, whose offset it shares)."""
    full_env = {k: v for k, v in os.environ.items() if not k.startswith("GAUSS_")}
    full_env.update(env or {})
    with open(stdin_path or os.devnull, "rb") as stdin:
        p = subprocess.run([program] + args, cwd=cwd, env=full_env, stdin=stdin,
                           capture_output=True, timeout=120)
        consumed = os.lseek(stdin.fileno(), 0, os.SEEK_CUR)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace"), consumed


def check(label, ok, detail=""):
    if ok:
        print("ok:", label)
    else:
        failures.append(label)
        print("FAILED:", label, detail)


def one_error_line(err, pattern):
    lines = err.split("\n")
    return len(lines) == 2 and lines[1] == "" and re.fullmatch(pattern, lines[0]) is not None


with tempfile.TemporaryDirectory() as tmp:
    # Standard input holds a name that would load if it were read.
    decoy = os.path.join(tmp, "typed")
    with open(decoy, "wb") as f:
        f.write(b"system\n")

    for case in whole_run_cases.one_name_cases():
        where = os.path.join(tmp, case.name)
        case.prepare(where)
        name = case.word.decode("utf-8", "surrogateescape")
        status, out, err, consumed = run([name], where, stdin_path=decoy)
        label = "gauss FILE, case " + case.name
        if case.opens:
            check(label, (status, out, consumed) == (case.status, case.stdout, 0),
                  f"status {status}, {len(out)} bytes, {consumed} bytes of input read")
            # Without the dialogue: the same bytes after the screen clearing and the prompt.
            status, quiet, err, _ = run(["--quiet", "--", name], where)
            check(label + " --quiet",
                  case.stdout.startswith(SCREEN_AND_PROMPT)
                  and (status, quiet) == (case.status, case.stdout[len(SCREEN_AND_PROMPT):]),
                  f"status {status}")
        else:
            check(label, status == 66 and out == b"" and consumed == 0
                  and one_error_line(err, r"gauss: cannot open '.*': .+"),
                  f"status {status}, stderr {err!r}")

    sixteen = next(c for c in whole_run_cases.one_name_cases() if c.name == "sixteen_lines")
    where = os.path.join(tmp, "table")
    sixteen.prepare(where)
    os.mkdir(os.path.join(where, "folder"))
    with open(os.path.join(where, "-q"), "wb") as f:
        f.write(b"2 1 3\n1 -1 0\n")
    # Each row: arguments, environment, status, standard output (bytes, or None for any
    # starting as --help's does), the one line of standard error as a pattern (None: empty).
    table = [
        (["--threads", "1", "system"], {}, 0, sixteen.stdout, None),
        (["--threads=3", "--kernel", "scalar", "--progress", "never", "system"], {}, 0,
         sixteen.stdout, None),
        (["system", "--kernel=auto", "--progress=always"], {}, 0, sixteen.stdout, None),
        # A flag takes its variable's place: no warning about the variable it replaces.
        (["--threads", "2", "system"], {"GAUSS_THREADS": "junk"}, 0, sixteen.stdout, None),
        (["system"], {"GAUSS_THREADS": "junk"}, 0, sixteen.stdout,
         r"gauss: GAUSS_THREADS='junk' is not .*"),
        (["--kernel", "scalar", "system"], {"GAUSS_KERNEL": "nothing"}, 0, sixteen.stdout, None),
        (["--", "-q"], {}, 0, sixteen.stdout, None),
        (["-q", "--", "-q"], {}, 0, sixteen.stdout[len(SCREEN_AND_PROMPT):], None),
        (["--help"], {}, 0, None, None),
        (["-h", "--bogus"], {}, 0, None, None),
        (["--version"], {}, 0, f"gauss {version}\n".encode(), None),
        (["--bogus"], {}, 64, b"", "gauss: unknown option '--bogus'" + HINT),
        (["-x", "system"], {}, 64, b"", "gauss: unknown option '-x'" + HINT),
        (["--threads", "0", "system"], {}, 64, b"",
         "gauss: --threads '0' is not a whole number from 1 to 256" + HINT),
        (["--threads", "abc"], {}, 64, b"",
         "gauss: --threads 'abc' is not a whole number from 1 to 256" + HINT),
        (["--threads", "99999999999"], {}, 64, b"",
         "gauss: --threads '99999999999' is not a whole number from 1 to 256" + HINT),
        (["system", "--threads"], {}, 64, b"", "gauss: option '--threads' needs a value" + HINT),
        (["--kernel", "fastest"], {}, 64, b"", "gauss: --kernel 'fastest' is not one of auto, scalar.*" + HINT),
        (["--progress", "sometimes"], {}, 64, b"",
         "gauss: --progress 'sometimes' is not auto, always or never" + HINT),
        (["system", "other"], {}, 64, b"", "gauss: one FILE at most, not 'other' too" + HINT),
        (["nosuch"], {}, 66, b"", "gauss: cannot open 'nosuch': No such file or directory"),
        (["folder"], {}, 66, b"", "gauss: cannot open 'folder': Is a directory"),
        (["/dev/tty"], {}, 66, b"", "gauss: cannot open '/dev/tty': .+"),
        ([""], {}, 66, b"", "gauss: cannot open '': No such file or directory"),
        (["-"], {}, 66, b"", "gauss: cannot open '-': No such file or directory"),
    ]
    for args, env, want_status, want_out, want_err in table:
        label = " ".join(f"{k}={v}" for k, v in env.items()) + " gauss " + " ".join(args)
        status, out, err, consumed = run(args, where, env, stdin_path=decoy)
        ok = status == want_status and consumed == 0
        if want_out is None:
            ok = ok and out.startswith(b"Usage: gauss [OPTION]... [FILE]\n")
        else:
            ok = ok and out == want_out
        ok = ok and (err == "" if want_err is None else one_error_line(err, want_err))
        check(label, ok, f"status {status}, stdout {out[:80]!r}, stderr {err!r}")

    # Help and version that cannot be written say so.
    if os.path.exists("/dev/full"):
        for args in (["--help"], ["--version"]):
            with open("/dev/full", "wb") as full:
                p = subprocess.run([program] + args, stdout=full, stderr=subprocess.PIPE)
            check("gauss " + args[0] + " > /dev/full",
                  p.returncode == 3 and one_error_line(
                      p.stderr.decode(), "gauss: cannot write standard output: No space left on device"),
                  f"status {p.returncode}, stderr {p.stderr!r}")

    # Every option --help names, and only as the manual page spells it.
    _, help_text, _, _ = run(["--help"], tmp)
    named = sorted(set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", help_text.decode())))
    with open(manual) as f:
        page = f.read().replace("\\-", "-")
    missing = [o for o in named if not re.search(r"(?<![\w-])" + re.escape(o) + r"(?![\w-])", page)]
    check(f"the manual page names every option of --help ({' '.join(named)})",
          len(named) >= 7 and not missing, f"missing: {missing}")

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
