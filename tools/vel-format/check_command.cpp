#include "commands.hpp"

#include "file_io.hpp"
#include "gcc_printer.hpp"
#include "json_printers.hpp"
#include "output.hpp"
#include "parsed_string.hpp"
#include "placement.hpp"
#include "sarif_printer.hpp"
#include "settings.hpp"
#include "suppressions.hpp"
#include "terminal_text.hpp"
#include "text_reader.hpp"
#include "vocabulary.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace vel_tool {

namespace {

bool use_color(ColorMode mode) {
    if (mode != ColorMode::automatic)
        return mode == ColorMode::always;
    // In automatic mode an empty NO_COLOR counts as unset, and output that is not a terminal gets
    // no color either way.
    const char *no_color = std::getenv("NO_COLOR");
    return isatty(STDOUT_FILENO) && (no_color == nullptr || *no_color == '\0');
}

struct Totals {
    size_t files = 0;
    size_t strings = 0;
    size_t errors = 0;
    size_t warnings = 0;
    size_t suppressed = 0;
    bool io_failed = false;

    void add(const Totals &t) {
        files += t.files;
        strings += t.strings;
        errors += t.errors;
        warnings += t.warnings;
        suppressed += t.suppressed;
        io_failed = io_failed || t.io_failed;
    }
};

// What a piece of a file's output is.
enum class Chunk { out, err, result };

// The two streams, and the results of the SARIF log between its head and
// tail on standard output, each after the separator but the first.  One
// thread at a time writes: the worker of the file whose turn it is, or the
// writer as it hands the turn on.
class Streams {
  public:
    void write(Chunk kind, const std::string &text) {
        if (kind == Chunk::err) {
            flush_output(); // what is on standard output comes first
            std::fputs(text.c_str(), stderr);
            return;
        }
        if (kind == Chunk::result && results_++ > 0)
            write_output(sarif_separator);
        write_output(text);
    }

  private:
    size_t results_ = 0;
};

// What the files checked at once hold, and which file's output is being
// written.  The inputs read at once are kept within the size of the
// largest file read and 16 MB, and the output of the files that wait for
// their turn within 16 MB: a worker waits while either is full.  The file
// being written never waits, so that the run goes on whatever the others
// hold.  Checking in parallel then needs about twice the memory of the
// largest file and 32 MB, however many files the tree has.
class Window {
  public:
    // Waits for room for `n` bytes of input for file `index`, and takes it.
    void take_input(size_t index, size_t n) {
        std::unique_lock<std::mutex> lock(m_);
        largest_ = std::max(largest_, n);
        input_room_.wait(
            lock, [&] { return index == writing_ || inputs_ == 0 || inputs_ + n <= largest_; });
        inputs_ += n;
    }
    void give_input(size_t n) {
        if (n == 0)
            return;
        {
            const std::lock_guard<std::mutex> lock(m_);
            inputs_ -= n;
        }
        input_room_.notify_all();
    }

    // Waits for room to hold `n` bytes of output of file `index`, and takes
    // it; false, at once, when that file is the one being written, whose
    // output is not held.  Once the output held has filled the window,
    // workers wait until half of it has been written: woken for each file
    // written, they would take turns with the writer for every chunk.  A
    // chunk of more than half the window waits for its file's turn.
    bool take_output(size_t index, size_t n) {
        std::unique_lock<std::mutex> lock(m_);
        const bool large = n > output_limit / 2;
        while (index != writing_ && (large || full_ || held_ + n > output_limit)) {
            full_ = full_ || !large;
            waiting_.push_back(index);
            output_room_.wait(lock);
            waiting_.erase(std::find(waiting_.begin(), waiting_.end(), index));
        }
        if (index == writing_)
            return false;
        held_ += n;
        return true;
    }
    void give_output(size_t n) {
        const std::lock_guard<std::mutex> lock(m_);
        held_ -= n;
        if (full_ && held_ <= output_limit / 2) {
            full_ = false;
            output_room_.notify_all();
        }
    }

    // Makes file `index` the one being written.
    void writing(size_t index) {
        const std::lock_guard<std::mutex> lock(m_);
        writing_ = index;
        input_room_.notify_all();
        if (std::find(waiting_.begin(), waiting_.end(), index) != waiting_.end())
            output_room_.notify_all();
    }

  private:
    static constexpr size_t output_limit = 16u << 20;

    std::mutex m_;
    std::condition_variable input_room_;
    std::condition_variable output_room_;
    size_t writing_ = 0;
    size_t inputs_ = 0;
    size_t largest_ = 16u << 20;
    size_t held_ = 0;
    bool full_ = false;           // held_ has come near the limit, and not yet down to half of it
    std::vector<size_t> waiting_; // the files of the workers waiting for output room
};

// Where one file's output goes: into a buffer while earlier files are still
// being written, straight to the streams from its turn on, so that the
// output of files checked at once is that of one file after the other.
// What the buffer holds counts against the window, and a write waits for
// room there.
class FileOutput {
  public:
    // Writes straight through when `window` is null.
    FileOutput(Streams &streams, Window *window, size_t index)
        : streams_(streams), window_(window), index_(index), direct_(window == nullptr) {}

    void out(const std::string &text) {
        write(Chunk::out, text);
    }
    void err(const std::string &text) {
        write(Chunk::err, text);
    }
    void result(const std::string &text) {
        write(Chunk::result, text);
    }

    // Writes what was kept, and passes later writes through.  Called once
    // the window has made this file the one being written.
    void go_direct() {
        const std::lock_guard<std::mutex> lock(m_);
        for (const auto &[kind, text] : chunks_)
            streams_.write(kind, text);
        std::vector<std::pair<Chunk, std::string>>().swap(chunks_);
        if (window_ != nullptr)
            window_->give_output(taken_);
        taken_ = 0;
        unused_ = 0;
        direct_ = true;
    }

  private:
    // What a kept chunk costs besides its bytes: its entry and the heap's
    // own bookkeeping.
    static constexpr size_t chunk_cost = 64;
    // Room is taken from the window in steps, so that workers that keep
    // many small chunks do not meet at its lock for each: 4 KB first, so
    // that a file of a few diagnostics takes little, and twice as much each
    // time after, up to 64 KB.
    static constexpr size_t first_step = 4u << 10;
    static constexpr size_t last_step = 64u << 10;

    void write(Chunk kind, const std::string &text) {
        if (text.empty())
            return;
        const size_t cost = text.size() + chunk_cost;
        std::unique_lock<std::mutex> lock(m_);
        if (!direct_ && unused_ < cost) {
            lock.unlock(); // waits without it, since go_direct takes it
            const size_t step = std::max(cost, step_);
            step_ = std::min(2 * step_, last_step);
            const bool counted = window_->take_output(index_, step);
            lock.lock();
            if (counted && direct_) {
                window_->give_output(step); // its turn came meanwhile
            } else if (counted) {
                taken_ += step;
                unused_ += step;
            }
        }
        if (direct_) {
            streams_.write(kind, text);
            return;
        }
        chunks_.emplace_back(kind, text);
        unused_ -= std::min(unused_, cost);
    }

    Streams &streams_;
    Window *window_;
    size_t index_;
    std::mutex m_;
    bool direct_;
    size_t taken_ = 0;  // room taken from the window, given back by go_direct
    size_t unused_ = 0; // of taken_, what the chunks kept do not fill
    size_t step_ = first_step;
    std::vector<std::pair<Chunk, std::string>> chunks_;
};

// A file to check, with the settings of the operand it came from.
struct Job {
    PathEntry entry;
    const Settings *settings = nullptr;
    // The path its diagnostics show, whose name says whether it is a C/C++
    // source: the entry's path, or for standard input "<stdin>" or the name
    // of --assume-filename.
    std::string shown;
};

// FNV-1a, 64 bits: a stable hash for result fingerprints.
uint64_t fnv1a(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    for (const char c : bytes) {
        // Without the cast a byte above 0x7F could be sign-extended and flip the high bits, and
        // the hash would depend on whether char is signed.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Checks one file: reads it, scans it, checks each string as it comes, and
// writes the diagnostics in the order of the input.
class FileChecker : public ScanSink {
  public:
    // `window`, when given, keeps the input within what files checked at
    // once may hold; `index` is the file's place among them.
    FileChecker(const Options &o, const Job &job, bool color, FileOutput &output, Window *window,
                size_t index)
        : o_(o), job_(job), color_(color), output_(output), window_(window), index_(index),
          flags_(VEL_PARSE_CHECK | (job.settings->style ? VEL_PARSE_CHECK_STYLE : 0u)) {}

    ~FileChecker() override {
        if (window_ != nullptr)
            window_->give_input(held_);
    }

    Totals run() {
        const PathEntry &e = job_.entry;
        if (!e.error.empty()) {
            io_error(e.path + ": " + e.error);
            return totals_;
        }
        std::string data;
        std::string error;
        size_t zero = SIZE_MAX;
        const auto sized = [this](size_t n) {
            if (window_ != nullptr) {
                window_->take_input(index_, n);
                held_ = n;
            }
        };
        if (!read_file(e.path, data, zero, error, sized)) {
            io_error(e.path + ": " + error);
            return totals_;
        }
        const std::string &shown = job_.shown;
        if (zero != SIZE_MAX) {
            const Input partial(shown, std::move(data));
            const Position at = partial.position(zero);
            io_error(shown + ':' + std::to_string(at.line) + ':' + std::to_string(at.column) +
                     ": binary data (a zero byte); file skipped");
            return totals_;
        }
        totals_.files++;
        input_ = std::make_unique<Input>(shown, std::move(data));
        const bool source = is_source_path(shown);
        suppressions_ = find_suppressions(*input_, source);
        markers_ = may_hold_markers(input_->data());
        if (source)
            scan_source(*input_, job_.settings->functions, *this);
        else
            read_text_lines(*input_, *this);
        return totals_;
    }

    // ScanSink: what the readers find, in the order of the input.
    void string(FoundString found, size_t order) override {
        Item item = make_item(order, 1);
        check_string(std::move(found), item);
        add(std::move(item));
    }

    void problem(Diagnostic p) override {
        Item item = make_item(p.input_offset, 0);
        const Diagnostic d = place(*input_, std::move(p));
        if (o_.json_records) {
            if (count(d))
                item.err = print_gcc(d, false);
        } else {
            render(d, item);
        }
        add(std::move(item));
    }

    void note(Diagnostic n) override {
        // Notes go out at once instead of through pending_, and they are neither counted nor open
        // to suppression.
        if (o_.verbose)
            output_.err(print_note(place(*input_, std::move(n)), false));
    }

    // A malformed marker draws a warning where it stands; the well-formed
    // ones were found before the scan, as a marker may follow what it
    // suppresses.
    void comment(size_t begin, size_t end) override {
        if (!markers_)
            return;
        for (Marker &m : read_markers(input_->data(), begin, end)) {
            if (m.problem.empty())
                continue;
            Diagnostic d =
                Diagnostic::of_input(vel::severity::warning, m.offset, std::move(m.problem));
            d.rule = &suppression_rule();
            problem(std::move(d));
        }
    }

    void settled(size_t offset) override {
        if (pending_.empty())
            return;
        std::stable_sort(pending_.begin(), pending_.end(), [](const Item &a, const Item &b) {
            return a.order != b.order ? a.order < b.order : a.kind < b.kind;
        });
        size_t k = 0;
        for (; k < pending_.size() && pending_[k].order < offset; k++) {
            output_.err(pending_[k].err);
            output_.out(pending_[k].out);
            for (const std::string &r : pending_[k].sarif)
                output_.result(r);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(k));
    }

  private:
    // The output of one string or problem, held until nothing can come
    // before it.
    struct Item {
        size_t order = 0;
        int kind = 0; // problems before strings at the same place
        std::string out;
        std::string err;
        std::vector<std::string> sarif;
    };

    Item make_item(size_t order, int kind) {
        Item item;
        item.order = order;
        item.kind = kind;
        return item;
    }

    void add(Item item) {
        // A string with nothing to show leaves no item, which keeps pending_ short.
        if (!item.out.empty() || !item.err.empty() || !item.sarif.empty())
            pending_.push_back(std::move(item));
    }

    void io_error(const std::string &what) {
        output_.err("vel-format: " + terminal_text(what) + "\n");
        totals_.io_failed = true;
    }

    void check_string(FoundString found, Item &item) {
        totals_.strings++;
        if (cut_at_zero(found) && o_.verbose) {
            output_.err(print_note(
                place(*input_, Diagnostic::of_input(vel::severity::warning, found.origin.back(),
                                                    "a zero byte ends the format string here")),
                false));
        }
        const ParsedString parsed(found.text, flags_);
        if (o_.json_records) {
            std::vector<Diagnostic> kept;
            for (const Diagnostic &r : parsed.diagnostics) {
                Diagnostic d = place(*input_, found, r);
                if (count(d))
                    kept.push_back(std::move(d));
            }
            item.out = print_string_json(*input_, found, parsed, kept);
            return;
        }
        for (const Diagnostic &r : parsed.diagnostics)
            render(place(*input_, found, r), item);
    }

    // Counts `d` unless a comment suppresses it; false when one does.
    bool count(const Diagnostic &d) {
        // Each call changes a total, so a diagnostic must pass through here exactly once; a
        // suppressed one counts as neither error nor warning.
        if (suppressions_.covers(d.position.line, d.rule->id)) {
            totals_.suppressed++;
            return false;
        }
        if (d.severity == vel::severity::error)
            totals_.errors++;
        else
            totals_.warnings++;
        return true;
    }

    // A suppressed diagnostic is left out, save in the SARIF log, which
    // lists it with its suppression as code-scanning services expect.
    void render(const Diagnostic &d, Item &item) {
        const bool suppressed = !count(d);
        if (suppressed && o_.format != OutputFormat::sarif)
            return;
        switch (o_.format) {
        case OutputFormat::gcc:
            item.out += print_gcc(d, color_);
            break;
        case OutputFormat::json:
            if (item.out.empty())
                item.out = print_json_line(d); // a long string's line is not copied
            else
                item.out += print_json_line(d);
            break;
        case OutputFormat::sarif:
            item.sarif.push_back(sarif_result(d, fingerprint(d), suppressed));
            break;
        }
    }

    // Stays the same when lines are added or taken away above the
    // diagnostic: the rule, the message and the text of its line without
    // blanks, and how many the file had of those before.
    // The line is hashed where it stands, without a copy of its bytes.
    std::string fingerprint(const Diagnostic &d) {
        uint64_t h = fnv1a(d.rule->id);
        // The zero byte keeps the parts apart: without it, rule "ab" with message "c" would hash
        // like "a" with "bc". The length is given because a view made from "\0" alone would be
        // empty.
        h = fnv1a(std::string_view("\0", 1), h);
        h = fnv1a(d.message, h);
        h = fnv1a(std::string_view("\0", 1), h);
        const std::string_view line = d.input->line_text(d.position);
        for (size_t k = 0; k < line.size(); k++) {
            if (line[k] != ' ' && line[k] != '\t' && line[k] != '\r')
                h = fnv1a(line.substr(k, 1), h);
        }
        // Equal hashes in one file are told apart by a running number: the first ends in ":1", the
        // next in ":2". Suppressed diagnostics do not get here and use up no number.
        const size_t seen = occurrences_[h]++;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%016llx:%zu", static_cast<unsigned long long>(h), seen + 1);
        return buf;
    }

    const Options &o_;
    const Job &job_;
    bool color_;
    FileOutput &output_;
    Window *window_;
    size_t index_;
    size_t held_ = 0; // input taken from the window
    uint32_t flags_;
    std::unique_ptr<Input> input_;
    Suppressions suppressions_;
    bool markers_ = false; // the input may hold markers
    std::vector<Item> pending_;
    std::map<uint64_t, size_t> occurrences_;
    Totals totals_;
};

unsigned default_jobs() {
    // sysconf gives -1 on failure; the fallback of 1 makes Runner work without threads.
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

// Runs the checks of the jobs, several files at once, and writes their
// output in the order of the jobs.
class Runner {
  public:
    Runner(const Options &o, std::vector<Job> &jobs, bool color, Streams &streams)
        : o_(o), jobs_(jobs), color_(color), streams_(streams), slots_(jobs.size()) {}

    Totals run(unsigned jobs) {
        if (jobs <= 1 || jobs_.size() <= 1)
            return run_in_turn();
        for (size_t k = 0; k < slots_.size(); k++)
            slots_[k].output = std::make_unique<FileOutput>(streams_, &window_, k);
        std::vector<std::thread> workers;
        const unsigned count = std::min<size_t>(jobs, jobs_.size());
        for (unsigned k = 0; k < count; k++) {
            try {
                workers.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                break; // fewer threads than asked for
            }
        }
        if (workers.empty())
            return run_in_turn(); // this thread writes, and checks each file in its turn
        // The writer: each file's output in turn.
        for (size_t k = 0; k < jobs_.size(); k++) {
            window_.writing(k);
            slots_[k].output->go_direct();
            std::unique_lock<std::mutex> lock(m_);
            done_.wait(lock, [&] { return slots_[k].done; });
            lock.unlock();
            slots_[k].output.reset();
        }
        for (std::thread &t : workers)
            t.join();
        for (const Slot &s : slots_)
            totals_.add(s.totals);
        return totals_;
    }

  private:
    struct Slot {
        std::unique_ptr<FileOutput> output;
        Totals totals;
        bool done = false;
    };

    Totals run_in_turn() {
        for (size_t k = 0; k < jobs_.size(); k++) {
            FileOutput output(streams_, nullptr, k);
            totals_.add(FileChecker(o_, jobs_[k], color_, output, nullptr, k).run());
        }
        return totals_;
    }

    void work() {
        for (;;) {
            const size_t k = next_++;
            if (k >= jobs_.size())
                return;
            Slot &slot = slots_[k];
            slot.totals = FileChecker(o_, jobs_[k], color_, *slot.output, &window_, k).run();
            {
                const std::lock_guard<std::mutex> lock(m_);
                slot.done = true;
            }
            done_.notify_all();
        }
    }

    const Options &o_;
    std::vector<Job> &jobs_;
    bool color_;
    Streams &streams_;
    std::vector<Slot> slots_;
    Totals totals_;
    std::atomic<size_t> next_{0};
    Window window_;
    std::mutex m_;
    std::condition_variable done_;
};

} // namespace

int run_check(const Options &o, const char *version) {
    SettingsFinder finder(o);
    std::vector<Job> jobs;
    for (const std::string &operand : o.operands) {
        // Standard input stands for the file that --assume-filename names:
        // its settings are that file's.
        const bool assumed = operand == "-" && !o.assume_filename.empty();
        std::string error;
        const Settings *settings = finder.find(assumed ? o.assume_filename : operand, error);
        if (settings == nullptr) {
            std::fprintf(stderr, "vel-format: %s\n", terminal_text(error).c_str());
            return 2;
        }
        for (PathEntry &e : expand_path(operand)) {
            std::string shown = assumed ? o.assume_filename : e.path == "-" ? "<stdin>" : e.path;
            jobs.push_back(Job{std::move(e), settings, std::move(shown)});
        }
    }
    for (const Job &j : jobs) {
        if (j.entry.error.empty() && is_source_path(j.shown) && j.settings->functions.empty()) {
            std::fprintf(stderr,
                         "vel-format: %s is a C/C++ source: name the functions whose "
                         "format strings to check with --function NAME[:N] or in a "
                         ".vel-format file\n",
                         terminal_text(j.shown).c_str());
            return 2;
        }
    }
    const bool sarif = o.format == OutputFormat::sarif;
    if (sarif)
        write_output(sarif_head(version));
    Streams streams;
    Runner runner(o, jobs, use_color(o.color), streams);
    const Totals t = runner.run(o.jobs != 0 ? o.jobs : default_jobs());
    if (sarif)
        write_output(sarif_tail());
    flush_output();
    std::string summary = counted(t.strings, "string") + " checked in " + counted(t.files, "file") +
                          ": " + counted(t.errors, "error") + ", " + counted(t.warnings, "warning");
    if (o.verbose)
        summary += ", " + std::to_string(t.suppressed) + " suppressed";
    std::fprintf(stderr, "vel-format: %s\n", summary.c_str());
    if (t.io_failed)
        return 2;
    return t.errors > 0 || (o.werror && t.warnings > 0) ? 1 : 0;
}

} // namespace vel_tool
