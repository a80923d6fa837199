#!/usr/bin/env python3
"""Checks that a static library defines no global symbol outside namespace gauss, so that a user's
own names (a store::System, a solver::eliminate) never meet the library's at link time. Besides
gauss::, the archive may hold what the compiler emits for the standard library's templates
(std::, __gnu_cxx::, where every name they mention is gauss's or the standard library's), the
type information of the language's own types, and the compiler's and C library's helpers.

usage: archive_symbols.py NM CXXFILT ARCHIVE
"""
import re
import subprocess
import sys

# Itanium mangling: what may follow _Z for the entity itself (nested names under gauss, std or
# __gnu_cxx, and the std:: abbreviations), after any special-name prefix.
ALLOWED_ENTITY = re.compile(r"N[rVK]*[RO]?(?:5gauss|S[tabsiod]|9__gnu_cxx)|S[tabsiod]")
# Vtables, VTTs, type information and its names, guard variables, thread-local init and wrapper
# functions, reference temporaries; thunks carry call offsets before the encoding.
SPECIAL = re.compile(r"_Z(?:T[VTISHW]|GV|GR|T[hv](?:n?\d+_){1,2}|Tc(?:[hv](?:n?\d+_){1,2}){2})")
# The first name of each qualified name in a demangled symbol.
QUALIFIED_HEAD = re.compile(r"(?<![\w:])([A-Za-z_]\w*)::")
ALLOWED_HEADS = {"gauss", "std", "__gnu_cxx", "__cxxabiv1"}
# The compiler's link-once references to another symbol (which, where defined here, is judged
# itself): ELF's for exception handling, MinGW-w64's pointers and weak aliases.
REFERENCE = re.compile(r"DW\.ref\.|\.refptr\.|\.weak\.")
# Helpers a compiler emits into every object that needs them, once per link: Clang's, and GCC's
# for position-independent code on 32-bit x86.
COMPILER_HELPER = re.compile(r"__clang_call_terminate$|__x86\.get_pc_thunk\.[a-z]+$")
# The C library's functions, which its headers may define as C++ inline functions of the global
# namespace (MinGW-w64's stdio.h does).
C_LIBRARY = {"printf", "fprintf", "sprintf", "snprintf", "vprintf", "vfprintf", "vsprintf",
             "vsnprintf", "scanf", "fscanf", "sscanf", "vscanf", "vfscanf", "vsscanf"}


def fault(mangled, demangled):
    """Why the global symbol is not the library's own, or None where it is."""
    if REFERENCE.match(mangled) or COMPILER_HELPER.match(mangled):
        return None
    if not mangled.startswith("_Z"):
        return "not a C++ name of namespace gauss"
    heads = set(QUALIFIED_HEAD.findall(demangled)) - ALLOWED_HEADS
    if heads:
        return "names outside gauss and std: %s" % ", ".join(sorted(heads))
    special = SPECIAL.match(mangled)
    rest = mangled[special.end():] if special else mangled[2:]
    # A function's local static (Z encoding E name) is the function's.
    if ALLOWED_ENTITY.match(rest[1:] if rest.startswith("Z") else rest):
        return None
    global_function = re.match(r"(\d+)", rest)
    if not special and global_function:
        length = int(global_function.group(1))
        start = global_function.end()
        if rest[start:start + length] in C_LIBRARY:
            return None
    # The type information of a type built of the language's own types alone (double (*)()).
    if special and mangled[2:4] in ("TI", "TS") and not QUALIFIED_HEAD.search(demangled) \
            and not re.search(r"\d", rest):
        return None
    return "defined outside namespace gauss"


def main():
    nm, cxxfilt, archive = sys.argv[1:4]
    listing = subprocess.run([nm, "-g", "--defined-only", "-P", archive], check=True,
                             stdout=subprocess.PIPE, universal_newlines=True).stdout
    # Lines of member names end in ":"; a symbol's line is NAME TYPE [VALUE [SIZE]].
    names = sorted({line.split()[0] for line in listing.splitlines()
                    if line.strip() and not line.rstrip().endswith(":")})
    if not names:
        print("FAILED: %s defines no global symbol at all" % archive)
        return 1
    demangled = subprocess.run([cxxfilt], input="\n".join(names) + "\n", check=True,
                               stdout=subprocess.PIPE, universal_newlines=True).stdout.splitlines()
    if len(demangled) != len(names):
        print("FAILED: %s gave %d names for %d" % (cxxfilt, len(demangled), len(names)))
        return 1
    faults = [(m, d, why) for m, d in zip(names, demangled) for why in [fault(m, d)] if why]
    for m, d, why in faults:
        print("FAILED: %s (%s): %s" % (d, m, why))
    if faults:
        return 1
    print("ok: %d global symbols of %s, each gauss's own or the standard library's"
          % (len(names), archive))
    return 0


if __name__ == "__main__":
    sys.exit(main())
