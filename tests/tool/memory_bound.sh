#!/usr/bin/env bash
# Memory grows with the largest file, not with the tree: checking thousands
# of files, in every output form, takes at most twice the largest file and
# 64 MB.  A FIFO named first and written only once the tool has nothing left
# to do keeps the first file pending, so that with -j 16 every later file's
# output would be held while it waits; the SARIF log, whose results once
# were all kept to its end, is checked over the many files on its own.
#
# The measure is the peak of resident memory.  The address space of a
# threaded run is no measure of memory in use (each thread's heap arena
# reserves 64 MB of it), so -j 16 runs under a limit of it only as a guard
# against a runaway, and the run of one job under the bound itself.  The
# sanitizers' shadow memory and quarantine are no memory of the tool, so
# sanitizer builds skip this.  memory_bound.sh TOOL [SANITIZERS]
set -u
tool=$1
if [[ -n ${2:-} ]]; then
    echo "skipped: memory_bound measures the tool's own memory, which a build with" \
        "the sanitizers ($2) does not show"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$tool" "$work" <<'PY'
import os, resource, subprocess, sys, threading, time

tool, work = sys.argv[1], sys.argv[2]
files, lines, width = 3000, 100, 150
tree = os.path.join(work, "tree")
os.mkdir(tree)
# Each line a string with an error whose message and line quote 150 bytes:
# the output is three times the input.
body = ("{h:" + "x" * width + "}\n") * lines
for k in range(files):
    with open(os.path.join(tree, "f%04d.fmt" % k), "w") as f:
        f.write(body)
fifo_body = "{h:x}\n" * 10
largest = max(len(body), len(fifo_body))
bound = 2 * largest + (64 << 20)
mib = 1 << 20


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return None


def feed_when_idle(proc, fifo):
    """Writes the FIFO once the tool's CPU time has stood still for 200 ms
    (or after 20 s): by then it has checked every file it would check
    without the first, and holds what it would hold."""
    last, still, start = None, 0, time.monotonic()
    while still < 4 and time.monotonic() - start < 20 and proc.poll() is None:
        time.sleep(0.05)
        ticks = cpu_ticks(proc.pid)
        still = still + 1 if ticks == last else 0
        last = ticks
    while proc.poll() is None:
        try:
            fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        except OSError:  # not open for reading yet
            time.sleep(0.05)
            continue
        os.set_blocking(fd, True)
        os.write(fd, fifo_body.encode())
        os.close(fd)
        return


def run(name, args, address_space, fifo=None):
    """Runs the tool on `args` with its address space limited; returns
    its peak resident memory in bytes, or None when it failed."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    proc = subprocess.Popen([tool] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            preexec_fn=limit, env=dict(os.environ, LC_ALL="C"))
    feeder = None
    if fifo is not None:
        feeder = threading.Thread(target=feed_when_idle, args=(proc, fifo))
        feeder.start()
    timer = threading.Timer(120, proc.kill)
    timer.start()
    stderr = proc.stderr.read().decode(errors="replace")
    _, status, usage = os.wait4(proc.pid, 0)
    timer.cancel()
    if feeder is not None:
        feeder.join()
    status = os.waitstatus_to_exitcode(status)
    strings = files * lines + (10 if fifo is not None else 0)
    count = files + (1 if fifo is not None else 0)
    want = "vel-format: %d strings checked in %d files: %d errors, 0 warnings" % (
        strings, count, strings)
    last = stderr.splitlines()[-1] if stderr else ""
    if status != 1 or last != want:
        print("%s: status %d (expected 1), last line of standard error:\n%s" % (name, status, last))
        return None
    return usage.ru_maxrss * 1024


failed = False
forms = [("gcc", ["--format=gcc"]), ("json", ["--format=json"]),
         ("sarif", ["--format=sarif"]), ("records", ["--json"])]
runs = []
for form, flag in forms:
    fifo = os.path.join(work, "slow-%s.fmt" % form)
    os.mkfifo(fifo)
    runs.append(("-j 16, %s, behind a slow FIFO" % form,
                 ["check", "-j", "16"] + flag + [fifo, tree], 4 << 30, fifo))
runs.append(("-j 16, sarif", ["check", "-j", "16", "--format=sarif", tree], 4 << 30, None))
runs.append(("-j 1, sarif", ["check", "-j", "1", "--format=sarif", tree], bound, None))
for name, args, address_space, fifo in runs:
    peak = run(name, args, address_space, fifo)
    if peak is None:
        failed = True
    elif peak <= bound:
        print("%s: peak memory %.1f MB (bound %.1f MB)" % (name, peak / mib, bound / mib))
    else:
        print("%s: peak memory %.1f MB, more than twice the largest file and 64 MB (%.1f MB)"
              % (name, peak / mib, bound / mib))
        failed = True
sys.exit(1 if failed else 0)
PY
