"""Builds one of this tree's benchmarks against an older tree, for an A/B of the two (run.sh --ab, ab_viewroads.py):
python3 ab_build.py BASE_TREE SOURCE OUT_DIR [TARGET]

Builds the base tree's libraries and its own TARGET there (bench_analysis unless named; KORVAN_DEV=1
JOBS=${JOBS:-3} scripts/build.sh TARGET), then compiles SOURCE (this tree's bench_analysis.cpp, or
another benchmark that links what TARGET links: bench_viewroads.cpp against bench_withdraw) with
the base's compile command of TARGET and links it with TARGET's link command into OUT_DIR, named
after SOURCE; the base tree's sources and build directory stay as they are. A tree from before the
korvan namespace, TFreePtr and the pivot grid's split headers takes ab_compat.h first and an empty
stand-in for each header it lacks. Prints the path of the program: the one built from SOURCE, or
the base's own TARGET when SOURCE does not compile there (the steps that one lacks then show as
n/a)."""
import os
import re
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def compile_args(line, source, obj):
    """The base's compile command of bench_analysis.cpp, for SOURCE into obj, without its
    dependency file."""
    words, args, i = shlex.split(line), [], 0
    while i < len(words):
        w = words[i]
        if w == "-MD":
            i += 1
        elif w in ("-MT", "-MF"):
            i += 2
        elif w in ("-o", "-c"):
            args += [w, obj if w == "-o" else source]
            i += 2
        else:
            args.append(w)
            i += 1
    return args


def stand_ins(base, source, folder):
    """Empty headers for those SOURCE includes that the base tree lacks; answers their folder."""
    for header in re.findall(r'^#include "([^"]+)"', open(source).read(), re.M):
        places = (base, os.path.join(base, "platform"), os.path.dirname(source))
        if not any(os.path.exists(os.path.join(p, header)) for p in places):
            path = os.path.join(folder, header)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
    return folder


def main(base, source, out, target="bench_analysis"):
    source, out = os.path.abspath(source), os.path.abspath(out)
    env = {**os.environ, "KORVAN_DEV": "1", "JOBS": os.environ.get("JOBS", "3")}
    subprocess.run(["scripts/build.sh", target], cwd=base, env=env, check=True, stdout=sys.stderr)
    build = os.path.join(base, "build-dev")
    commands = subprocess.run(["ninja", "-C", build, "-t", "commands", f"bench/{target}"],
                              capture_output=True, text=True, check=True).stdout.splitlines()
    target_object = f"bench/CMakeFiles/{target}.dir/{target}.cpp.o"
    compile_line = next(c for c in commands if f"-o {target_object} " in c)
    link_line = commands[-1]
    os.makedirs(out, exist_ok=True)
    name = os.path.splitext(os.path.basename(source))[0]
    obj, program = os.path.join(out, f"{name}.o"), os.path.join(out, name)
    args = compile_args(compile_line, source, obj)
    p = subprocess.run(args, cwd=build, capture_output=True, text=True)
    if p.returncode != 0:
        stubs = stand_ins(base, source, os.path.join(out, "stand-ins"))
        p = subprocess.run(args + ["-include", os.path.join(HERE, "ab_compat.h"), "-I", stubs], cwd=build,
                           capture_output=True, text=True)
    if p.returncode != 0:
        print(f"{source} does not compile against {base}; its own {target} runs instead:\n{p.stderr[-3000:]}",
              file=sys.stderr)
        print(os.path.join(build, "bench", target))
        return 0
    link = link_line.replace(f" {target_object} ", f" {obj} ").replace(f" -o bench/{target} ", f" -o {program} ")
    subprocess.run(link, shell=True, cwd=build, check=True)
    print(program)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
