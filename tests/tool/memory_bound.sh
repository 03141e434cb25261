#!/usr/bin/env bash
# Memory grows with the largest file, not with the tree: checking thousands
# of files, in every output form, takes at most twice the largest file and
# 64 MB.  A FIFO named first and written only once the tool has nothing left
# to do keeps the first file pending, so that with -j 16 every later file's
# output would be held while it waits.  The SARIF log, whose results once
# were all kept to its end, is also written over many files with one job.
#
# The measure is the peak of resident memory.  The address space of a
# threaded run is no measure of memory in use (thread stacks and each
# thread's heap arena reserve much of it), so -j 16 runs under a limit of it
# only as a guard against a runaway, and the run of one job under the bound
# itself.  The sanitizers' shadow memory and quarantine are no memory of the
# tool, so sanitizer builds skip this.  memory_bound.sh TOOL [SANITIZERS]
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
# 3000 files of 80 strings with an error each, below a path of 400 bytes
# that every diagnostic names: 240,000 diagnostics, 120 to 280 MB of output
# in each form from 1.4 MB of input, which checks fast in any build.
parts, files, lines = {"a": 1250, "b": 1750}, 3000, 80
tree = os.path.join(work, *["d" * 99] * 4)
body = "{h:x}\n" * lines
for part, count in parts.items():
    os.makedirs(os.path.join(tree, part))
    for k in range(count):
        with open(os.path.join(tree, part, "f%04d.fmt" % k), "w") as f:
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


def run(name, args, address_space, strings, files, fifo=None):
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
    want = "vel-format: %d strings checked in %d files: %d errors, 0 warnings" % (
        strings, files, strings)
    last = stderr.splitlines()[-1] if stderr else ""
    if status != 1 or last != want:
        return "status %d (expected 1), last line of standard error:\n%s" % (status, last)
    peak = usage.ru_maxrss * 1024
    verdict = "more than twice the largest file and 64 MB:" if peak > bound else "bound"
    return "peak memory %.1f MB (%s %.1f MB)" % (peak / mib, verdict, bound / mib)


runs = []
for form, flag in [("gcc", ["--format=gcc"]), ("json", ["--format=json"]),
                   ("sarif", ["--format=sarif"]), ("records", ["--json-records"])]:
    fifo = os.path.join(work, "slow-%s.fmt" % form)
    os.mkfifo(fifo)
    runs.append(("-j 16, %s, behind a slow FIFO" % form,
                 ["check", "-j", "16"] + flag + [fifo, tree], 4 << 30,
                 files * lines + 10, files + 1, fifo))
part = os.path.join(tree, "a")
runs.append(("-j 1, sarif", ["check", "-j", "1", "--format=sarif", part], bound,
             parts["a"] * lines, parts["a"], None))
# All at once, each measured on its own, so that the slowest sets the time.
results = [None] * len(runs)
def run_one(k):
    results[k] = run(*runs[k])
threads = [threading.Thread(target=run_one, args=(k,)) for k in range(len(runs))]
for t in threads:
    t.start()
for t in threads:
    t.join()
failed = False
for (name, *_), result in zip(runs, results):
    print("%s: %s" % (name, result))
    failed = failed or not result.startswith("peak") or "more than" in result
sys.exit(1 if failed else 0)
PY
