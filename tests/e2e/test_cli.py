"""The program's entry, end to end: usage line, banner, help texts, the input
check, quiet output, non-ASCII names, exit codes, the exception line and a
log file that cannot be opened.
"""
import pathlib
import sys

import e2e_common

USAGE_EXIT = 1
MISSING_INPUT_EXIT = (-666) & 0xFF  # the low eight bits of -666
FAILED_EXIT = 2


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    golden_dir = pathlib.Path(a.source) / "tests" / "fixtures" / "app"
    golden = {name: (golden_dir / f"{name}.txt").read_text() for name in
              ("usage", "banner", "help", "format_list", "history")}
    failures = e2e_common.Failures()
    check = failures.check

    def run(*args, env=None):
        return e2e_common.run(a.program, args, cwd=work, env=env)

    # No argument: the usage line and an empty line, nothing else.
    p = run()
    check(p.returncode == USAGE_EXIT, "no argument ends with exit code 1", p)
    check(p.stdout == golden["usage"], "no argument prints exactly the usage line", p)

    # A missing input: banner, the input line, exit -666; no elapsed time, no finish line.
    p = run("missing.dwg", "-SVG")
    check(p.returncode == MISSING_INPUT_EXIT, "a missing input ends with -666", p)
    check(p.stdout == golden["banner"] + "Input File Does Not Exist: missing.dwg\n",
          "a missing input prints the banner and the input line only", p)

    # Quiet output leaves out the banner.
    p = run("missing.dwg", "-Q")
    check(p.stdout == "Input File Does Not Exist: missing.dwg\n", "-Q prints no banner", p)
    p = run("missing.dwg", "-Q=0")
    check(p.stdout.startswith(golden["banner"]), "-Q=0 keeps the banner", p)

    # Help texts print during the command-line pass and the run goes on.
    for option, name in (("-?", "help"), ("-F=?", "format_list"), ("-HIS", "history"), ("-HISTORY", "history")):
        p = run("missing.dwg", option, "-Q")
        check(p.stdout == golden[name] + "Input File Does Not Exist: missing.dwg\n",
              f"{option} prints its text exactly and the run goes on", p)

    # Non-ASCII names reach the console as UTF-8, and later lines are not lost.
    p = run("pl\u00e4n.dwg", "-Q")
    check(p.stdout == "Input File Does Not Exist: pl\u00e4n.dwg\n", "a non-ASCII name is printed in UTF-8", p)

    # A failed conversion step (an input of no drawing kind): the elapsed time,
    # no finish line, exit code 2.
    notes = work / "notes.txt"
    notes.write_text("not a drawing name\n")
    p = run(notes, "-SVG", "-Q")
    check(p.returncode == FAILED_EXIT, "a failed conversion ends with exit code 2", p)
    check("\nElapsed Time: " in p.stdout and p.stdout.endswith(" seconds\n"),
          "a failed conversion ends with the elapsed time", p)
    check("Finished Successfully" not in p.stdout, "a failed conversion prints no finish line", p)

    # A file the kit cannot read: the exception line on the console, exit 1,
    # no finish line; with a log file the console is back before the line.
    broken = work / "broken.dxf"
    broken.write_text("this is not a drawing\n")
    for extra in ([], ["-LOG=broken.log"]):
        p = run(broken, work / "broken.svg", "-SVG", "-Q", *extra)
        check(p.returncode == USAGE_EXIT, f"an unreadable drawing ends with exit code 1 {extra}", p)
        check("Exception Caught: " in p.stdout, f"the exception line reaches the console {extra}", p)
        check("Finished Successfully" not in p.stdout and "Elapsed Time" not in p.stdout,
              f"an exception prints neither elapsed time nor finish line {extra}", p)

    # A log file that cannot be opened: an error naming it on the console, and
    # the run's lines stay on the console.
    p = run(broken, work / "nolog.svg", "-SVG", "-LOG=no/such/dir/x.log", "-Q", "-Verbose")
    check("no/such/dir/x.log" in p.stdout, "an unopenable log file is named on the console", p)
    check("Read input DWG/DXF file" in p.stdout, "later lines stay on the console", p)

    # The kit's notices (font substitutions, image files not found) are
    # console lines too: with a log file they go into it, never to the
    # standard error stream.
    sample = pathlib.Path(a.samples).resolve() / "dxf" / "sample_AC1015_ascii.dxf"
    if check(sample.is_file(), f"sample {sample} present"):
        p = run(sample, work / "notices.png", "-PNG", "-Q", "-LOG=notices.log")
        log = (work / "notices.log").read_text(errors="replace") if (work / "notices.log").exists() else ""
        check(p.returncode == 0, "the logged conversion succeeds", p)
        for notice in ("is not found; its frame is drawn", " replaced by "):
            check(notice in log, f"the notice '{notice}' is in the log file", p)
            check(notice not in p.stdout + p.stderr, f"the notice '{notice}' is not on the console", p)

    return failures.report("CLI checks")


if __name__ == "__main__":
    sys.exit(main())
