"""Whole runs of the program on a sample drawing: exit codes of served and
unserved formats, the finish line, verbose end lines, output folders, -SUB,
the log file and the PDF passwords that are never printed.
"""
import pathlib
import shutil
import sys

import e2e_common

FAILED_EXIT = 2


def main():
    a = e2e_common.arguments()
    work = e2e_common.fresh_folder(a.workdir)
    golden_dir = pathlib.Path(a.source) / "tests" / "fixtures" / "app"
    golden = {name: (golden_dir / f"{name}.txt").read_text() for name in ("banner",)}
    failures = e2e_common.Failures()
    check = failures.check

    def run(*args, env=None):
        return e2e_common.run(a.program, args, cwd=work, env=env)

    sample = pathlib.Path(a.samples) / "dxf" / "sample_AC1015_ascii.dxf"
    if not sample.exists():
        failures.append(f"sample missing: {sample}")
    else:
        plan = work / "plan.dxf"
        shutil.copy(sample, plan)

        # No format: unsupported output, a failed run with exit code 2; the elapsed time stays.
        p = run(plan, work / "none.out", "-Q")
        check("Unsupported Output Format" in p.stdout, "the default format is reported unsupported", p)
        check(p.returncode == FAILED_EXIT, "an unserved format ends with exit code 2", p)
        check("\nElapsed Time: " in p.stdout and " seconds\n" in p.stdout, "a failed run prints the elapsed time", p)
        check("Finished Successfully" not in p.stdout, "a failed run prints no finish line", p)

        # A successful run: exit 0 and the finish line after an empty line.
        p = run(plan, "-SVG", "-Q")
        check(p.returncode == 0, "an SVG conversion ends with exit code 0", p)
        check(p.stdout.endswith("\nCorvane 2017 Finished Successfully\n\n"), "the finish line ends the output", p)
        check((work / "plan.svg").exists(), "the output name is built from the input name", p)

        # Verbose: "Done." between empty lines after the elapsed time.
        p = run(plan, work / "v.svg", "-SVG", "-Q", "-VERBOSE")
        check(" seconds\n\nDone.\n\n" in p.stdout, "verbose runs print Done. after the elapsed time", p)

        # PDF passwords are kept but never printed, not even verbose.
        p = run(plan, work / "secret.pdf", "-PDF", "-UP=userSecret1", "-MP=masterSecret2", "-Verbose", "-Q")
        check("userSecret1" not in p.stdout and "masterSecret2" not in p.stdout, "passwords are never printed", p)
        check("GetMasterPassword" in p.stdout, "the password getter traces its name", p)

        # Output folder: "/" is the separator of the Linux build.
        (work / "out").mkdir()
        p = run(plan, "-OD=out", "-SVG", "-Q")
        check((work / "out" / "plan.svg").exists(), "-OD=out writes out/plan.svg", p)
        check(not (work / "out\\plan.svg").exists(), "-OD never appends a backslash", p)

        # -SUB: the folder split off the names is joined again.
        sub = work / "sub"
        sub.mkdir()
        shutil.copy(sample, sub / "s.dxf")
        p = run(sub / "s.dxf", "-SUB", "-SVG", "-Q")
        check(p.returncode == 0, "-SUB finds the input in its folder", p)
        check((sub / "s.svg").exists(), "-SUB writes the output beside the input", p)

        # Log file: the banner and the closing lines on the console, the run's lines in the file.
        log = work / "run.log"
        log.write_text("old content\n")
        p = run(plan, work / "logged.svg", "-SVG", "-LOG=run.log", "-Verbose")
        check(p.stdout.startswith(golden["banner"]), "the banner goes to the console", p)
        check("\nElapsed Time: " in p.stdout, "the elapsed time goes to the console", p)
        check("Corvane 2017 Finished Successfully" in p.stdout, "the finish line goes to the console", p)
        text = log.read_text() if log.exists() else ""
        check("old content" not in text, "the log file is emptied when opened")
        check("Output Name" in text, "the run's trace lines go into the log file")
        check("Output Name" not in p.stdout, "the run's trace lines are not on the console", p)

    return failures.report("CLI conversion checks")


if __name__ == "__main__":
    sys.exit(main())
