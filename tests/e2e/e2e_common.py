"""What every end-to-end script shares: its command-line arguments, running
the program, and collecting and reporting failures."""
import argparse
import pathlib
import shutil
import subprocess
import sys


def arguments():
    """The arguments ctest passes: the program, the samples folder, a scratch
    folder of the script's own and the source tree. The program's path is
    made absolute, so that runs from any working folder find it."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--samples", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--source", required=True)
    a = ap.parse_args()
    a.program = str(pathlib.Path(a.program).resolve())
    return a


def fresh_folder(path):
    """The folder, emptied of what an earlier run left."""
    path = pathlib.Path(path)
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


def run(program, args, cwd=None, timeout=300, env=None):
    """Runs the program (or a tool) and returns the finished process with its
    output as text; undecodable bytes are replaced, never fatal."""
    return subprocess.run([str(program), *map(str, args)], cwd=cwd, capture_output=True, text=True,
                          errors="replace", timeout=timeout, env=env)


def ezdxf_python(*more_modules):
    """A Python that has ezdxf (Debian's python3-ezdxf) and the other modules
    named: this one, or the system's; None when neither has them."""
    imports = "import " + ", ".join(("ezdxf", *more_modules))
    for python in (sys.executable, "/usr/bin/python3"):
        if python and subprocess.run([python, "-c", imports], capture_output=True).returncode == 0:
            return python
    return None


def require_tool(name, failures):
    """The tool's path; a missing tool is recorded as a failure (setup.sh
    installs every tool the tests use), never passed over."""
    path = shutil.which(name)
    if not path:
        failures.fail(f"{name} is not installed (setup.sh installs it)")
    return path


class Failures(list):
    """The failures of one script, each a line with the run's output behind it."""

    def check(self, cond, what, proc=None):
        if not cond:
            self.fail(what, proc)
        return cond

    def fail(self, what, proc=None):
        detail = "" if proc is None else f"\n--- exit {proc.returncode}\n{proc.stdout[-3000:]}\n{proc.stderr[-2000:]}"
        self.append(what + detail)

    def report(self, summary):
        """Prints every failure and the summary line; the script's exit code."""
        for f in self:
            print("FAIL:", f)
        print(f"{summary}, {len(self)} failures")
        return 1 if self else 0
