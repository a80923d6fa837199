#!/usr/bin/env python3
"""The program's command line, run against the program: `gauss FILE` gives the very bytes of
typing FILE at the prompt on every whole-run case of one name, without reading standard input;
the options and their faults give their statuses and their one line on standard error; every
option --help names is in the manual page's OPTIONS and every one there in --help, the same for the
variables and ENVIRONMENT, and the exit statuses of status.h are those the page and --help give.

usage: command_line_test.py VERSION MANUAL_PAGE STATUS_HEADER PROGRAM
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

version, manual, status_header = sys.argv[1], sys.argv[2], sys.argv[3]
program = os.path.abspath(sys.argv[4])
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
            check(label, (status, out, consumed, err.encode("utf-8", "surrogateescape"))
                  == (case.status, case.stdout, 0, case.stderr),
                  f"status {status}, {len(out)} bytes, {consumed} bytes of input read, {err!r}")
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
        (["--version"], {}, 0, re.compile(
            rf"gauss {re.escape(version)}\nkernels this processor runs: scalar(, \w+)* "
            r"\(auto takes \w+\)\n".encode()), None),
        (["-qh"], {}, 0, None, None),
        (["--quiet=1", "system"], {}, 64, b"", "gauss: option '--quiet' takes no value" + HINT),
        (["-qx", "system"], {}, 64, b"", "gauss: unknown option '-x'" + HINT),
        # Each option alone beside a variable of another set to junk: that variable still warns.
        (["--progress", "never", "system"], {"GAUSS_KERNEL": "junk"}, 0, sixteen.stdout,
         r"gauss: GAUSS_KERNEL='junk' is not one of auto, scalar.*; using auto"),
        (["--kernel", "scalar", "system"], {"GAUSS_PROGRESS": "junk"}, 0, sixteen.stdout,
         r"gauss: GAUSS_PROGRESS='junk' is not auto, always, never or 0; using auto"),
        (["--threads", "2", "system"], {"GAUSS_PROGRESS": "junk"}, 0, sixteen.stdout,
         r"gauss: GAUSS_PROGRESS='junk' is not auto, always, never or 0; using auto"),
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
    ]
    for args, env, want_status, want_out, want_err in table:
        label = " ".join(f"{k}={v}" for k, v in env.items()) + " gauss " + " ".join(args)
        status, out, err, consumed = run(args, where, env, stdin_path=decoy)
        ok = status == want_status and consumed == 0
        if want_out is None:
            ok = ok and out.startswith(b"Usage: gauss [OPTION]... [FILE]\n")
        elif isinstance(want_out, re.Pattern):
            ok = ok and want_out.fullmatch(out) is not None
        else:
            ok = ok and out == want_out
        ok = ok and (err == "" if want_err is None else one_error_line(err, want_err))
        check(label, ok, f"status {status}, stdout {out[:80]!r}, stderr {err!r}")

    # gauss - takes the system from standard input: a file's or a pipe's bytes give the run of
    # the file named, on one thread and on many.
    for case in whole_run_cases.one_name_cases():
        where = os.path.join(tmp, case.name)
        path = os.path.join(where, case.word.decode("utf-8", "surrogateescape"))
        if not case.opens or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        for threads in ("1", ""):
            env = {"GAUSS_THREADS": threads}
            status, out, err, _ = run(["-"], where, env, stdin_path=path)
            check(f"gauss - < FILE, case {case.name}, threads '{threads}'",
                  (status, out, err.encode()) == (case.status, case.stdout,
                                                  case.stderr.replace(b"'system'", b"'-'")),
                  f"status {status}, {err!r}")
            p = subprocess.run([program, "-q", "-"], input=data, capture_output=True, env=env,
                               cwd=where, timeout=120)
            check(f"... | gauss -q -, case {case.name}, threads '{threads}'",
                  (p.returncode, p.stdout) == (case.status, case.stdout[len(SCREEN_AND_PROMPT):]),
                  f"status {p.returncode}, {p.stderr!r}")
    # Past what stays in memory (64 MiB), through a temporary file; and where none can be made.
    wide = b"2 1" + b" " * (70 << 20) + b"3\n1 -1 0\n"
    for tmpdir, want in ((tmp, (0, sixteen.stdout, b"")),
                         (os.path.join(tmp, "none"),
                          (66, b"", b"gauss: cannot open '-': no temporary file can be made in '"
                           + os.path.join(tmp, "none").encode() + b"': No such file or directory\n"))):
        p = subprocess.run([program, "-"], input=wide, capture_output=True, timeout=120,
                           env={**os.environ, "TMPDIR": tmpdir})
        check(f"70 MiB | gauss -, TMPDIR {tmpdir}", (p.returncode, p.stdout, p.stderr) == want,
              f"status {p.returncode}, {len(p.stdout)} bytes, {p.stderr!r}")

    # Help and version that cannot be written say so.
    if os.path.exists("/dev/full"):
        for args in (["--help"], ["--version"]):
            with open("/dev/full", "wb") as full:
                p = subprocess.run([program] + args, stdout=full, stderr=subprocess.PIPE)
            check("gauss " + args[0] + " > /dev/full",
                  p.returncode == 3 and one_error_line(
                      p.stderr.decode(), "gauss: cannot write standard output: No space left on device"),
                  f"status {p.returncode}, stderr {p.stderr!r}")

    # The options, variables and statuses --help gives (from the program's one table of options
    # and status.h) are those the manual page describes, each in its section.
    _, help_text, _, _ = run(["--help"], tmp)
    help_text = help_text.decode()
    with open(manual) as f:
        page = f.read().replace("\\-", "-")

    def section(name):
        return re.search(r"^\.SH " + name + r"\n(.*?)(?=^\.SH |\Z)", page, re.S | re.M).group(1)

    def items(text):
        """The words of each .TP item's tag, its font macro and quotes left out."""
        tags = re.findall(r"^\.TP\n(.*)$", text, re.M)
        return [re.sub(r'^\.[A-Z]+ |"[^"]*"', " ", t).split() for t in tags]

    option_word = r"(?<![\w-])(--?[a-z][a-z-]*)"
    options_help = set(re.findall(option_word, help_text))
    options_page = {w for tag in items(section("OPTIONS")) for w in tag if re.fullmatch(option_word, w)}
    check(f"--help and OPTIONS name the same options ({' '.join(sorted(options_help))})",
          len(options_help) >= 7 and options_help == options_page,
          f"--help only: {options_help - options_page}, page only: {options_page - options_help}")
    variables_help = set(re.findall(r"GAUSS_[A-Z]+", help_text))
    variables_page = {tag[0] for tag in items(section("ENVIRONMENT"))}
    check(f"--help and ENVIRONMENT name the same variables ({' '.join(sorted(variables_help))})",
          len(variables_help) >= 3 and variables_help == variables_page,
          f"--help: {variables_help}, page: {variables_page}")
    with open(status_header) as f:
        statuses = {int(v) for v in re.findall(r"inline constexpr int k\w+ = (\d+);", f.read())}
    statuses_page = {int(tag[0]) for tag in items(section("EXIT STATUS"))}
    statuses_help = {int(v) for v in re.findall(r"(?<![\w-])(\d+) ", help_text.split("Exit status:")[1])}
    check(f"status.h, EXIT STATUS and --help give the same statuses ({sorted(statuses)})",
          len(statuses) >= 8 and statuses == statuses_page == statuses_help,
          f"page: {sorted(statuses_page)}, --help: {sorted(statuses_help)}")

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
