/*
 * Builds a SARIF log as three pieces of text: a head that describes the tool and its rules and
 * leaves the results array open, one object per diagnostic, and a tail that closes what the head
 * opened. Results refer to rules by their position in the table that the head writes out, and to
 * files by paths relative to the working directory, which the head declares as the base. Both
 * sides read that directory for themselves, so it must not change between them.
 */
#include "sarif_printer.hpp"

#include "json_writer.hpp"

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace vel_tool {

namespace {

// A path as a URI reference: unreserved characters and '/' stay, every other
// byte is percent-encoded.
std::string path_uri(std::string_view path) {
    std::string out;
    for (const char ch : path) {
        // Unsigned, so that a byte such as 0xC3 is printed as C3 and not as a sign-extended int.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            std::strchr("-._~/", b) != nullptr) {
            out += ch;
        } else {
            // Room for the percent sign, two digits and the terminator: a space becomes %20.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    return out;
}

// `path` with "." and empty components taken out and each ".." taking the
// component before it; a ".." that has none to take stays.
std::string normalise(std::string_view path) {
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        // "a/./b/../c" gives "a/c" and "../x" stays as it is, while "/../x" gives "/x", as nothing
        // lies above the root. A ".." already kept is not taken by the next one, so "../../x"
        // keeps both.
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!(part == ".." && absolute))
            parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); k++)
        out += (k > 0 ? "/" : "") + std::string(parts[k]);
    return out;
}

std::string working_directory() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr)
        return "/";
    std::string dir = buf;
    // The slash at the end matters twice: a relative path is appended directly, and a base URI
    // without it would lose its last component when a reference is resolved.
    return dir.ends_with('/') ? dir : dir + '/';
}

// A rule's default level: "warning" for the rules of the library's warnings
// (the name checks) and for the malformed suppression markers.
const char *rule_level(const Rule &r) {
    // The suppression rule is recognised by address, so `r` must be the table's own element, not a
    // copy.
    return rule_of_warnings(r) || &r == &suppression_rule() ? "warning" : "error";
}

} // namespace

std::string sarif_result(const Diagnostic &d, std::string_view fingerprint, bool suppressed) {
    size_t rule_count = 0;
    const Rule *rules = all_rules(rule_count);
    JsonWriter w;
    w.begin_object();
    w.key("ruleId").string(d.rule->id);
    // d.rule must point into the array of all_rules(), or the difference means nothing.
    w.key("ruleIndex").number(static_cast<long long>(d.rule - rules));
    w.key("level").string(severity_name(d.severity));
    w.key("message").begin_object().key("text").string(d.message).end_object();
    w.key("locations").begin_array().begin_object();
    w.key("physicalLocation").begin_object();
    w.key("artifactLocation").begin_object();
    const std::string &path = d.input->path();
    std::string relative = path.starts_with('/') ? std::string() : normalise(path);
    // "src/../../a.c" normalises to "../a.c", which leaves the base, so it is cleared and written
    // as a file URI below; an absolute path arrives here already empty.
    if (relative.starts_with("..") || relative.empty())
        relative.clear(); // outside the base: an absolute URI
    if (!relative.empty()) {
        w.key("uri").string(path_uri(relative));
        w.key("uriBaseId").string("%SRCROOT%");
    } else {
        const std::string absolute =
            normalise(path.starts_with('/') ? path : working_directory() + path);
        // The absolute path begins with a slash, which gives the three slashes of a file URI with
        // no host.
        w.key("uri").string("file://" + path_uri(absolute));
    }
    w.end_object();
    w.key("region").begin_object();
    w.key("startLine").number(static_cast<long long>(d.position.line));
    // Columns are converted to code points to agree with the columnKind that the head declares.
    w.key("startColumn").number(static_cast<long long>(d.input->code_point_column(d.position)));
    w.key("endLine").number(static_cast<long long>(d.end_position.line));
    w.key("endColumn").number(static_cast<long long>(d.input->code_point_column(d.end_position)));
    w.end_object();
    w.end_object();
    w.end_object().end_array();
    w.key("partialFingerprints").begin_object();
    w.key("velFormatLineHash/v1").string(fingerprint);
    w.end_object();
    // A suppressed diagnostic is still written in full, marked as silenced from within the source.
    if (suppressed) {
        w.key("suppressions").begin_array().begin_object();
        w.key("kind").string("inSource");
        w.end_object().end_array();
    }
    w.end_object();
    return w.str();
}

std::string sarif_head(const char *version) {
    size_t rule_count = 0;
    const Rule *rules = all_rules(rule_count);
    JsonWriter w;
    w.begin_object();
    w.key("$schema").string("https://json.schemastore.org/sarif-2.1.0.json");
    w.key("version").string("2.1.0");
    w.key("runs").begin_array().begin_object();
    w.key("tool").begin_object().key("driver").begin_object();
    w.key("name").string("vel-format");
    w.key("version").string(version);
    w.key("rules").begin_array();
    // Written in table order, since each result's ruleIndex counts into this array.
    for (size_t k = 0; k < rule_count; k++) {
        w.begin_object();
        w.key("id").string(rules[k].id);
        w.key("shortDescription").begin_object().key("text").string(rules[k].summary).end_object();
        w.key("fullDescription")
            .begin_object()
            .key("text")
            .string(rules[k].description)
            .end_object();
        w.key("defaultConfiguration").begin_object().key("level").string(rule_level(rules[k]));
        w.end_object();
        w.end_object();
    }
    w.end_array();
    w.end_object().end_object();
    w.key("originalUriBaseIds").begin_object();
    // The base that results name in uriBaseId; their relative URIs resolve against it.
    w.key("%SRCROOT%").begin_object().key("uri").string("file://" + path_uri(working_directory()));
    w.end_object();
    w.end_object();
    w.key("columnKind").string("unicodeCodePoints");
    w.key("results").begin_array();
    // Returned with the results array, the run, the runs array and the log still open.
    return w.str();
}

std::string sarif_tail() {
    // The brackets must mirror what sarif_head leaves open, innermost first.
    return "]}]}\n"; // the results, the run, the runs and the log
}

} // namespace vel_tool
