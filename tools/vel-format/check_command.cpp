#include "check_command.hpp"

#include "counted.hpp"
#include "file_io.hpp"
#include "gcc_printer.hpp"
#include "json_lines_printer.hpp"
#include "located.hpp"
#include "output.hpp"
#include "parsed_string.hpp"
#include "sarif_printer.hpp"
#include "string_json.hpp"
#include "terminal_text.hpp"
#include "text_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unistd.h>

namespace vel_tool {

namespace {

bool use_color(ColorMode mode) {
    if (mode != ColorMode::automatic)
        return mode == ColorMode::always;
    const char *no_color = std::getenv("NO_COLOR");
    return isatty(STDOUT_FILENO) && (no_color == nullptr || *no_color == '\0');
}

class Checker {
  public:
    Checker(const Options &o, const char *version)
        : o_(o), version_(version), color_(use_color(o.color)),
          flags_(VEL_PARSE_CHECK | (o.style ? VEL_PARSE_CHECK_STYLE : 0u)) {}

    int run() {
        std::vector<PathEntry> entries;
        for (const std::string &operand : o_.operands) {
            for (PathEntry &e : expand_path(operand))
                entries.push_back(std::move(e));
        }
        if (o_.functions.empty()) {
            for (const PathEntry &e : entries) {
                if (e.error.empty() && is_source_path(e.path)) {
                    std::fprintf(stderr,
                                 "vel-format: %s is a C/C++ source: name the functions whose "
                                 "format strings to check with --function NAME[:N]\n",
                                 e.path.c_str());
                    return 2;
                }
            }
        }
        for (const PathEntry &e : entries)
            check_entry(e);
        if (o_.format == OutputFormat::sarif)
            write_output(print_sarif(all_, version_));
        flush_output();
        std::fprintf(stderr, "vel-format: %s checked in %s: %s, %s\n",
                     counted(strings_checked_, "string").c_str(), counted(files_, "file").c_str(),
                     counted(errors_, "error").c_str(), counted(warnings_, "warning").c_str());
        if (io_failed_)
            return 2;
        return errors_ > 0 || (o_.werror && warnings_ > 0) ? 1 : 0;
    }

  private:
    void io_error(const std::string &what) {
        flush_output();
        std::fprintf(stderr, "vel-format: %s\n", terminal_text(what).c_str());
        io_failed_ = true;
    }

    void check_entry(const PathEntry &e) {
        // Only the SARIF log, written at the end, refers back to the inputs
        // and strings of earlier files; otherwise one file's are held at a time.
        if (o_.format != OutputFormat::sarif) {
            inputs_.clear();
            strings_.clear();
        }
        if (!e.error.empty()) {
            io_error(e.path + ": " + e.error);
            return;
        }
        std::string data;
        std::string error;
        if (!read_file(e.path, data, error)) {
            io_error(e.path + ": " + error);
            return;
        }
        inputs_.push_back(
            std::make_unique<Input>(e.path == "-" ? "<stdin>" : e.path, std::move(data)));
        const Input &input = *inputs_.back();
        if (const size_t zero = input.data().find('\0'); zero != std::string::npos) {
            const Position at = input.position(zero);
            io_error(input.path() + ':' + std::to_string(at.line) + ':' +
                     std::to_string(at.column) + ": binary data (a zero byte); file skipped");
            return;
        }
        files_++;
        ScanResult scan =
            is_source_path(e.path) ? scan_source(input, o_.functions) : read_text_lines(input);
        if (o_.verbose) {
            for (const InputProblem &n : scan.notes)
                std::fputs(print_note(place(input, n), false).c_str(), stderr);
        }
        // Problems of the input and the strings, in the order of the input.
        struct Item {
            size_t offset;
            const InputProblem *problem;
            FoundString *found;
        };
        std::vector<Item> items;
        for (const InputProblem &p : scan.problems)
            items.push_back(Item{p.offset, &p, nullptr});
        for (FoundString &f : scan.strings)
            items.push_back(Item{f.start, nullptr, &f});
        std::stable_sort(items.begin(), items.end(),
                         [](const Item &a, const Item &b) { return a.offset < b.offset; });
        for (const Item &item : items) {
            if (item.problem != nullptr)
                report_problem(input, *item.problem);
            else
                check_string(input, std::move(*item.found));
        }
    }

    void report_problem(const Input &input, const InputProblem &p) {
        const LocatedDiagnostic d = place(input, p);
        count(d);
        if (o_.json) {
            flush_output();
            std::fputs(print_gcc(d, false).c_str(), stderr);
            return;
        }
        emit(d);
    }

    void check_string(const Input &input, FoundString found_in) {
        strings_.push_back(std::move(found_in));
        strings_checked_++;
        FoundString &found = strings_.back();
        if (cut_at_zero(found) && o_.verbose) {
            InputProblem note{Severity::warning, found.origin.back(),
                              "a zero byte ends the format string here"};
            std::fputs(print_note(place(input, note), false).c_str(), stderr);
        }
        const ParsedString parsed = parse_string(found.text, flags_);
        std::vector<LocatedDiagnostic> placed;
        for (const Diagnostic &d : parsed.diagnostics) {
            placed.push_back(place(input, found, d));
            count(placed.back());
        }
        if (o_.json) {
            write_output(print_string_json(input, found, parsed, placed));
            return;
        }
        for (const LocatedDiagnostic &d : placed)
            emit(d);
    }

    void count(const LocatedDiagnostic &d) {
        if (d.severity == Severity::error)
            errors_++;
        else
            warnings_++;
    }

    void emit(const LocatedDiagnostic &d) {
        switch (o_.format) {
        case OutputFormat::gcc:
            write_output(print_gcc(d, color_));
            break;
        case OutputFormat::json:
            write_output(print_json_line(d));
            break;
        case OutputFormat::sarif:
            all_.push_back(d);
            break;
        }
    }

    const Options &o_;
    const char *version_;
    bool color_;
    uint32_t flags_;
    std::vector<std::unique_ptr<Input>> inputs_; // the diagnostics point into these
    std::deque<FoundString> strings_;
    size_t strings_checked_ = 0;
    std::vector<LocatedDiagnostic> all_;
    size_t files_ = 0;
    size_t errors_ = 0;
    size_t warnings_ = 0;
    bool io_failed_ = false;
};

} // namespace

int run_check(const Options &o, const char *version) {
    return Checker(o, version).run();
}

} // namespace vel_tool
