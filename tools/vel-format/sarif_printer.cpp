#include "sarif_printer.hpp"

#include "json_writer.hpp"

#include <cstdio>
#include <cstring>

namespace vel_tool {

namespace {

// A path as a URI reference: unreserved characters and '/' stay, every other
// byte is percent-encoded.
std::string path_uri(const std::string &path) {
    std::string out;
    for (const char ch : path) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            std::strchr("-._~/", b) != nullptr) {
            out += ch;
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    return out;
}

// The byte column turned into a count of code points, as SARIF counts.
size_t code_point_column(const LocatedDiagnostic &d) {
    const std::string_view line = d.input->line_text(d.position.line);
    size_t column = 1;
    for (size_t i = 0; i + 1 < d.position.column && i < line.size(); i++) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            column++;
    }
    return column;
}

} // namespace

std::string print_sarif(const std::vector<LocatedDiagnostic> &diagnostics, const char *version) {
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
    for (size_t k = 0; k < rule_count; k++) {
        w.begin_object();
        w.key("id").string(rules[k].id);
        w.key("shortDescription")
            .begin_object()
            .key("text")
            .string(rules[k].description)
            .end_object();
        w.end_object();
    }
    w.end_array();
    w.end_object().end_object();
    w.key("columnKind").string("unicodeCodePoints");
    w.key("results").begin_array();
    for (const LocatedDiagnostic &d : diagnostics) {
        w.begin_object();
        w.key("ruleId").string(d.rule->id);
        w.key("ruleIndex").number(static_cast<long long>(d.rule - rules));
        w.key("level").string(severity_name(d.severity));
        w.key("message").begin_object().key("text").string(d.message).end_object();
        w.key("locations").begin_array().begin_object();
        w.key("physicalLocation").begin_object();
        w.key("artifactLocation")
            .begin_object()
            .key("uri")
            .string(path_uri(d.input->path()))
            .end_object();
        w.key("region").begin_object();
        w.key("startLine").number(static_cast<long long>(d.position.line));
        w.key("startColumn").number(static_cast<long long>(code_point_column(d)));
        w.end_object();
        w.end_object();
        w.end_object().end_array();
        w.end_object();
    }
    w.end_array();
    w.end_object().end_array();
    w.end_object();
    return w.str() + '\n';
}

} // namespace vel_tool
