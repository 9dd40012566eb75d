// Turns a language's text data file into C++: the namespace classes of the text tree (from the
// English file, which fixes the shape every language shares) and the language's entry table.
//
//   i18n_gen <data.json> <include-dir> <source-dir> <test-source-dir> <chunks>
//            [--base <strings_en.json>] [--web-domain <domain>]
//
// With --base the file is another language's: only its table is written, and the generation fails
// unless its key paths (in order), kinds, parameters (in order) and count parameters are exactly
// the base file's. In every language a {name} that is not a parameter of its key fails the
// generation. "{$webDomain}" in a text stands for the product's web domain, a build setting.
//
// Written to <include-dir>/i18n/translations.h, <include-dir>/i18n/texts/<namespace>.h,
// <source-dir>/translations.cpp, <source-dir>/texts_<i>.cpp,
// <source-dir>/strings_<lang>_data_<i>.cpp, <source-dir>/strings_<lang>_table.cpp and
// <test-source-dir>/typed_access_<lang>.cpp. Files whose content is unchanged are not rewritten, so
// an edit of one text rebuilds little.
//
// The data file: {"locale": "en", "namespaces": [...], "entries": [...]}. "namespaces" lists, in
// tree order and one per line, the namespace paths that get a class (top-level ones first within
// their subtree). Each entry has a "key" (its full key path) and one of:
//   "text"                                  a plain text;
//   "params" + "text"                       a parametrised text, {name} marking a parameter;
//   "params" + "count" + "one"/"other"      a plural text (optional "zero"); the count is the
//                                           first parameter; "rich": true for a styled result;
//   "list": [texts]                         a list, one key per item (its index);
//   "map": [[key, text], ...]               a map, one key per entry (its key).
// Other fields ("written": wording not quoted by the catalogue) are for people, not for the build.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

enum class Kind { Plain, Param, Plural, Rich, List, Map };

struct Entry {
    std::string key; // full key path of the member (a list's or map's own path)
    Kind kind = Kind::Plain;
    std::vector<std::string> params;
    std::string count; // plural count parameter
    std::map<std::string, std::string> forms; // zero / one / other, or "text"
    std::vector<std::pair<std::string, std::string>> items; // list (first empty) or map entries
};

// A flat key of the lookup: lists and maps contribute one per item.
struct FlatKey {
    std::string path;
    const Entry* entry;
    std::string text; // for list and map items
};

struct Namespace {
    std::string path;
    std::string className;
    std::vector<std::string> children; // child namespace paths with objects, in order
    std::vector<const Entry*> members; // direct members, in order
};

const std::set<std::string> kReserved = { "alignas", "alignof", "and", "and_eq", "asm", "auto",
    "bitand", "bitor", "bool", "break", "case", "catch", "char", "char8_t", "char16_t", "char32_t",
    "class", "compl", "concept", "const", "consteval", "constexpr", "constinit", "const_cast",
    "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do",
    "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
    "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected",
    "public", "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
    "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned",
    "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "signals", "slots",
    "emit", "foreach", "forever" };

// Member names that are C++ keywords get a trailing underscore (`general.delete` is delete_()).
std::string memberName(const std::string& segment)
{
    return kReserved.count(segment) ? segment + "_" : segment;
}

std::string lastSegment(const std::string& path)
{
    auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string parentPath(const std::string& path)
{
    auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

std::string className(const std::string& path)
{
    std::string out;
    bool upper = true;
    for (char c : path) {
        if (c == '.') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

std::vector<char32_t> decodeUtf8(const std::string& s)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            extra = 3;
        } else
            throw std::runtime_error("invalid UTF-8 in " + s);
        if (extra > 0 && i + extra >= s.size())
            throw std::runtime_error("truncated UTF-8 in " + s);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// A UTF-16 literal of the text. Control characters go as three-digit octal escapes (which never
// swallow a following digit); everything outside printable ASCII as a universal character name.
std::string u16Literal(const std::vector<char32_t>& text)
{
    std::string out = "u\"";
    char buf[16];
    for (char32_t c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\%03o", unsigned(c));
            out += buf;
        } else if (c == '?')
            out += "\\?"; // no trigraph surprises
        else if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x10000) {
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(c));
            out += buf;
        }
    }
    return out + "\"";
}

// The stored form of a template: placeholders become U+E000 + parameter index, which no text
// of the catalogue uses.
std::vector<char32_t> encodeTemplate(
    const std::string& text, const std::vector<std::string>& params, const std::string& key)
{
    std::vector<char32_t> in = decodeUtf8(text), out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] >= 0xE000 && in[i] < 0xE100)
            throw std::runtime_error(key + ": text holds a reserved character");
        if (in[i] == '{') {
            size_t close = i + 1;
            std::string name;
            while (close < in.size() && in[close] != '}' && in[close] < 0x80
                && (std::isalnum(static_cast<int>(in[close])) || in[close] == '_'))
                name += static_cast<char>(in[close++]);
            if (close < in.size() && in[close] == '}' && !name.empty()) {
                auto it = std::find(params.begin(), params.end(), name);
                if (it == params.end())
                    throw std::runtime_error(key + ": {" + name + "} is not one of its parameters");
                out.push_back(0xE000 + static_cast<char32_t>(it - params.begin()));
                i = close;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return out;
}

std::string join(const std::vector<std::string>& parts, const std::string& sep)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? sep : "") + parts[i];
    return out;
}

void writeIfChanged(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == content)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

const char* kHeaderNote = "// Generated by tools/i18n_gen from src/i18n/data; do not edit.\n";

struct Model {
    std::string lang;
    std::vector<Entry> entries;
    std::vector<FlatKey> flat;
    std::map<std::string, Namespace> namespaces;
    std::vector<std::string> namespaceOrder;
    std::vector<std::string> topLevel; // top-level namespaces with objects, in order
    std::map<const Entry*, int> firstIndex;
};

// The product's web domain, put in for "{$webDomain}" in every text.
std::string g_webDomain = "velmora.example";

std::string withSettings(std::string text)
{
    static const std::string token = "{$webDomain}";
    for (size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + g_webDomain.size()))
        text.replace(at, token.size(), g_webDomain);
    return text;
}

Model load(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    Json json = Json::parse(in);
    Model m;
    m.lang = json.at("locale").get<std::string>();
    for (const auto& n : json.at("namespaces")) {
        Namespace ns;
        ns.path = n.get<std::string>();
        ns.className = className(ns.path);
        m.namespaceOrder.push_back(ns.path);
        m.namespaces[ns.path] = ns;
    }
    std::set<std::string> classNames;
    for (auto& [path, ns] : m.namespaces) {
        if (!classNames.insert(ns.className).second)
            throw std::runtime_error("two namespaces give the class " + ns.className);
        std::string parent = parentPath(path);
        if (parent.empty())
            m.topLevel.push_back(path);
        else if (!m.namespaces.count(parent))
            throw std::runtime_error(path + ": parent namespace has no object");
    }
    m.topLevel.clear();
    for (const auto& path : m.namespaceOrder) {
        std::string parent = parentPath(path);
        if (parent.empty())
            m.topLevel.push_back(path);
        else
            m.namespaces[parent].children.push_back(path);
    }
    const auto& list = json.at("entries");
    m.entries.reserve(list.size());
    for (const auto& j : list) {
        Entry e;
        e.key = j.at("key").get<std::string>();
        if (j.contains("list")) {
            e.kind = Kind::List;
            for (const auto& t : j["list"])
                e.items.emplace_back("", withSettings(t.get<std::string>()));
        } else if (j.contains("map")) {
            e.kind = Kind::Map;
            for (const auto& p : j["map"])
                e.items.emplace_back(
                    p[0].get<std::string>(), withSettings(p[1].get<std::string>()));
        } else if (j.contains("count")) {
            e.kind = j.value("rich", false) ? Kind::Rich : Kind::Plural;
            e.params = j.at("params").get<std::vector<std::string>>();
            e.count = j.at("count").get<std::string>();
            for (const char* f : { "zero", "one", "other" })
                if (j.contains(f))
                    e.forms[f] = withSettings(j[f].get<std::string>());
            if (!e.forms.count("other"))
                throw std::runtime_error(e.key + ": plural without other form");
            if (e.params.empty() || e.params.front() != e.count)
                throw std::runtime_error(e.key + ": the count must be the first parameter");
        } else if (j.contains("params")) {
            e.kind = Kind::Param;
            e.params = j["params"].get<std::vector<std::string>>();
            e.forms["other"] = withSettings(j.at("text").get<std::string>());
        } else {
            e.kind = Kind::Plain;
            e.forms["other"] = withSettings(j.at("text").get<std::string>());
        }
        if (e.params.size() > 32)
            throw std::runtime_error(e.key + ": too many parameters");
        m.entries.push_back(std::move(e));
    }
    std::set<std::string> seen;
    for (const auto& e : m.entries) {
        m.firstIndex[&e] = static_cast<int>(m.flat.size());
        if (e.kind == Kind::List || e.kind == Kind::Map) {
            for (size_t i = 0; i < e.items.size(); ++i) {
                std::string last = e.kind == Kind::List ? std::to_string(i) : e.items[i].first;
                m.flat.push_back({ e.key + "." + last, &e, e.items[i].second });
            }
        } else {
            m.flat.push_back({ e.key, &e, {} });
        }
        auto parent = parentPath(e.key);
        if (m.namespaces.count(parent))
            m.namespaces[parent].members.push_back(&e);
    }
    for (const auto& f : m.flat)
        if (!seen.insert(f.path).second)
            throw std::runtime_error("duplicate key " + f.path);
    for (const auto& path : m.namespaceOrder)
        if (seen.count(path))
            throw std::runtime_error(path + " is both a key and a namespace");
    return m;
}

std::string topOf(const std::string& path)
{
    auto dot = path.find('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string paramList(const Entry& e)
{
    std::vector<std::string> ps;
    for (const auto& p : e.params) {
        if (e.kind == Kind::Rich && p != e.count)
            ps.push_back("TextSpan " + memberName(p));
        else
            ps.push_back("const TextArg& " + memberName(p));
    }
    return join(ps, ", ");
}

std::string returnType(const Entry& e)
{
    switch (e.kind) {
    case Kind::Rich:
        return "TextSpan";
    case Kind::List:
        return "QStringList";
    case Kind::Map:
        return "TextMap";
    default:
        return "QString";
    }
}

std::string declarations(const Model& m, const Namespace& ns)
{
    std::ostringstream o;
    o << "// `" << ns.path << "`\nclass " << ns.className << " : public TextNamespace {\npublic:\n"
      << "    explicit " << ns.className << "(const LanguageTable& table);\n";
    for (size_t i = 0; i < ns.children.size(); ++i) {
        const auto& child = m.namespaces.at(ns.children[i]);
        o << "    const " << child.className << "& " << memberName(lastSegment(child.path))
          << "() const;\n";
    }
    for (const Entry* e : ns.members)
        o << "    " << returnType(*e) << " " << memberName(lastSegment(e->key)) << "("
          << paramList(*e) << ") const;\n";
    o << "};\n\n";
    return o.str();
}

std::string definitions(const Model& m, const Namespace& ns, bool root)
{
    std::ostringstream o;
    const std::string cls = root ? "Translations" : "texts::" + ns.className;
    if (!root)
        o << cls << "::" << ns.className
          << "(const LanguageTable& table)\n    : TextNamespace(table, " << ns.children.size()
          << ")\n{\n}\n\n";
    for (size_t i = 0; i < ns.children.size(); ++i) {
        const auto& child = m.namespaces.at(ns.children[i]);
        o << "const texts::" << child.className << "& " << cls
          << "::" << memberName(lastSegment(child.path))
          << "() const\n{\n    return child<texts::" << child.className << ">(" << i << ");\n}\n\n";
    }
    for (const Entry* e : ns.members) {
        int index = m.firstIndex.at(e);
        o << returnType(*e) << " " << cls << "::" << memberName(lastSegment(e->key)) << "("
          << paramList(*e) << ") const\n{\n";
        switch (e->kind) {
        case Kind::Plain:
            o << "    return plain(" << index << ");\n";
            break;
        case Kind::Param:
        case Kind::Plural: {
            std::vector<std::string> args;
            for (const auto& p : e->params)
                args.push_back("&" + memberName(p));
            o << "    return fill(" << index << ", {" << join(args, ", ") << "});\n";
            break;
        }
        case Kind::Rich: {
            std::string span;
            for (const auto& p : e->params)
                if (p != e->count)
                    span = memberName(p);
            o << "    return fillRich(" << index << ", " << memberName(e->count) << ", std::move("
              << span << "));\n";
            break;
        }
        case Kind::List:
            o << "    return list(" << index << ", " << e->items.size() << ");\n";
            break;
        case Kind::Map:
            o << "    return map(" << index << ", " << e->items.size() << ");\n";
            break;
        }
        o << "}\n\n";
    }
    return o.str();
}

// The namespaces of one top-level subtree, in tree order.
std::vector<const Namespace*> subtree(const Model& m, const std::string& top)
{
    std::vector<const Namespace*> out;
    for (const auto& path : m.namespaceOrder)
        if (topOf(path) == top)
            out.push_back(&m.namespaces.at(path));
    return out;
}

void writeTree(const Model& m, const fs::path& includeDir, const fs::path& sourceDir, int groups)
{
    // Root header: forward declarations only, so that a screen pulls in just the namespaces it
    // reads.
    std::ostringstream h;
    h << "#pragma once\n"
      << kHeaderNote
      << "\n#include \"i18n/translations_base.h\"\n\nnamespace velmora::i18n {\n\nnamespace texts "
         "{\n";
    for (const auto& top : m.topLevel)
        h << "class " << m.namespaces.at(top).className << ";\n";
    h << "} // namespace texts\n\n"
      << "// The root of a language's text tree. Each top-level namespace is made on its first "
         "read\n"
      << "// and kept for the life of the root; include \"i18n/texts/<namespace>.h\" to use one.\n"
      << "// Parametrised members take their arguments in the catalogue's order, a plural text "
         "its\n"
      << "// count first; C++ keywords among the names get a trailing underscore (export_()).\n"
      << "// Not thread-safe: read it on the UI thread.\n"
      << "class Translations : public TranslationsBase {\npublic:\n"
      << "    // The English tree.\n    Translations();\n"
      << "    // The tree of another language; its table has the English key paths in their "
         "order.\n"
      << "    explicit Translations(const LanguageTable& table);\n\n";
    for (const auto& top : m.topLevel)
        h << "    const texts::" << m.namespaces.at(top).className << "& " << memberName(top)
          << "() const;\n";
    h << "};\n\n} // namespace velmora::i18n\n";
    writeIfChanged(includeDir / "i18n" / "translations.h", h.str());

    std::ostringstream r;
    r << kHeaderNote
      << "\n#include \"i18n/translations.h\"\n\n#include \"i18n/language_table.h\"\n";
    for (const auto& top : m.topLevel)
        r << "#include \"i18n/texts/" << top << ".h\"\n";
    r << "\nnamespace velmora::i18n {\n\nTranslations::Translations()\n    : "
         "TranslationsBase(englishTable(), "
      << m.topLevel.size() << ")\n{\n}\n\nTranslations::Translations(const LanguageTable& table)\n"
      << "    : TranslationsBase(table, " << m.topLevel.size() << ")\n{\n}\n\n";
    for (size_t i = 0; i < m.topLevel.size(); ++i) {
        const auto& cls = m.namespaces.at(m.topLevel[i]).className;
        r << "const texts::" << cls << "& Translations::" << memberName(m.topLevel[i])
          << "() const\n{\n    return child<texts::" << cls << ">(" << i << ");\n}\n\n";
    }
    r << "} // namespace velmora::i18n\n";
    writeIfChanged(sourceDir / "translations.cpp", r.str());

    // Headers one per top-level namespace; definitions gathered into `groups` sources of about
    // equal size, since each translation unit has a fixed cost.
    size_t total = 0;
    for (const auto& [path, ns] : m.namespaces)
        total += ns.members.size() + ns.children.size();
    const size_t per = (total + groups - 1) / groups;
    std::vector<std::ostringstream> sources(static_cast<size_t>(groups));
    std::vector<std::set<std::string>> includes(static_cast<size_t>(groups));
    size_t done = 0;
    for (const auto& top : m.topLevel) {
        auto nss = subtree(m, top);
        std::ostringstream th;
        th << "#pragma once\n"
           << kHeaderNote << "\n#include \"i18n/text_namespace.h\"\n\n"
           << "namespace velmora::i18n::texts {\n\n";
        // Children before parents, so that a parent's accessors name complete types.
        for (auto it = nss.rbegin(); it != nss.rend(); ++it)
            th << "class " << (*it)->className << ";\n";
        th << "\n";
        for (auto it = nss.rbegin(); it != nss.rend(); ++it)
            th << declarations(m, **it);
        th << "} // namespace velmora::i18n::texts\n";
        writeIfChanged(includeDir / "i18n" / "texts" / (top + ".h"), th.str());

        const size_t group
            = std::min(static_cast<size_t>(groups) - 1, done / std::max<size_t>(per, 1));
        includes[group].insert(top);
        for (const auto* ns : nss) {
            sources[group] << definitions(m, *ns, false);
            done += ns->members.size() + ns->children.size();
        }
    }
    for (size_t g = 0; g < sources.size(); ++g) {
        std::ostringstream tc;
        tc << kHeaderNote << "\n";
        for (const auto& top : includes[g])
            tc << "#include \"i18n/texts/" << top << ".h\"\n";
        tc << "\n#include <utility>\n\nnamespace velmora::i18n {\n\n"
           << sources[g].str() << "} // namespace velmora::i18n\n";
        writeIfChanged(sourceDir / ("texts_" + std::to_string(g) + ".cpp"), tc.str());
    }
}

// The texts of one chunk as one UTF-16 array, each entry naming its texts by offset and length:
// a table of offsets needs no relocation when the program loads, so the tables of languages
// nobody reads are never paged in.
struct TextBlob {
    std::ostringstream literals;
    uint32_t size = 0;

    // The text's place in the blob as a PackedText initialiser.
    std::string add(const std::vector<char32_t>& text)
    {
        const uint32_t at = size;
        for (char32_t c : text)
            size += c >= 0x10000 ? 2 : 1;
        if (!text.empty())
            literals << "    " << u16Literal(text) << "\n";
        return "{" + std::to_string(at) + ", " + std::to_string(size - at) + "}";
    }
};

std::string entryInitialiser(const FlatKey& f, TextBlob& blob)
{
    const Entry& e = *f.entry;
    std::ostringstream o;
    auto lit
        = [&](const std::string& text) { return blob.add(encodeTemplate(text, e.params, f.path)); };
    std::string kind, zero = "{}", one = "{}", other;
    int present = 0;
    switch (e.kind) {
    case Kind::Plain:
        kind = "Plain";
        other = lit(e.forms.at("other"));
        break;
    case Kind::List:
    case Kind::Map:
        kind = "Plain";
        other = lit(f.text);
        break;
    case Kind::Param:
        kind = "Param";
        other = lit(e.forms.at("other"));
        break;
    case Kind::Plural:
    case Kind::Rich:
        kind = e.kind == Kind::Rich ? "Rich" : "Plural";
        if (e.forms.count("zero")) {
            zero = lit(e.forms.at("zero"));
            present |= 1;
        }
        if (e.forms.count("one")) {
            one = lit(e.forms.at("one"));
            present |= 2;
        }
        other = lit(e.forms.at("other"));
        present |= 4;
        break;
    }
    std::vector<std::string> names(e.params.begin(), e.params.end());
    const std::string key = blob.add(decodeUtf8(f.path));
    o << "    {" << key << ", EntryKind::" << kind << ", {" << zero << ", " << one << ", " << other
      << "}, " << blob.add(decodeUtf8(join(names, ","))) << ", " << present << "},\n";
    return o.str();
}

void writeData(const Model& m, const fs::path& sourceDir, int chunks)
{
    // Chunks of about equal size keep each translation unit quick to compile.
    const size_t per = (m.flat.size() + chunks - 1) / chunks;
    std::ostringstream table;
    table << kHeaderNote << "\n#include \"i18n/language_table.h\"\n\n#include <span>\n\n"
          << "namespace velmora::i18n::generated {\n\n";
    for (int c = 0; c < chunks; ++c) {
        size_t from = std::min(m.flat.size(), c * per), to = std::min(m.flat.size(), from + per);
        // A chunk's texts are split into arrays of bounded size: one string literal may hold at
        // most 65536 code units in a conforming compiler, and clang enforces it.
        constexpr uint32_t kPartUnits = 30000;
        struct Part {
            TextBlob blob;
            std::ostringstream entries;
            size_t count = 0;
        };
        std::vector<std::unique_ptr<Part>> parts;
        parts.push_back(std::make_unique<Part>());
        for (size_t i = from; i < to; ++i) {
            if (parts.back()->blob.size >= kPartUnits)
                parts.push_back(std::make_unique<Part>());
            Part& part = *parts.back();
            part.entries << entryInitialiser(m.flat[i], part.blob);
            ++part.count;
        }
        // The chunks compile in unity batches: their file-local names carry the chunk's own.
        std::string chunkName = m.lang + "Chunk" + std::to_string(c);
        chunkName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(chunkName[0])));
        std::ostringstream o;
        o << kHeaderNote
          << "\n#include \"i18n/language_table.h\"\n\n#include <span>\n#include <vector>\n\n"
          << "namespace velmora::i18n::generated {\n\nnamespace {\n\n";
        for (size_t k = 0; k < parts.size(); ++k) {
            Part& part = *parts[k];
            if (part.count == 0)
                part.entries << "    {{}, EntryKind::Plain, {{}, {}, {}}, {}, 0},\n";
            o << "const char16_t k" << chunkName << "Text" << k << "[] = {\n"
              << part.blob.literals.str() << "    u\"\"};\n\nconst PackedTextEntry k" << chunkName
              << "Packed" << k << "[] = {\n"
              << part.entries.str() << "};\n\n";
        }
        o << "std::vector<TextEntry> unpack" << chunkName
          << "()\n{\n    std::vector<TextEntry> entries;\n"
          << "    entries.reserve(" << std::max<size_t>(to - from, 1) << ");\n";
        for (size_t k = 0; k < parts.size(); ++k)
            o << "    for (const TextEntry& entry : unpackTextEntries(k" << chunkName << "Text" << k
              << ", std::span<const PackedTextEntry>(k" << chunkName << "Packed" << k << ").first("
              << parts[k]->count << ")))\n        entries.push_back(entry);\n";
        o << "    return entries;\n}\n\n} // namespace\n\nstd::span<const TextEntry> " << m.lang
          << "Chunk" << c << "()\n{\n    static const std::vector<TextEntry> entries = unpack"
          << chunkName << "();\n"
          << "    return entries;\n}\n\n} // namespace velmora::i18n::generated\n";
        writeIfChanged(
            sourceDir / ("strings_" + m.lang + "_data_" + std::to_string(c) + ".cpp"), o.str());
        table << "std::span<const TextEntry> " << m.lang << "Chunk" << c << "();\n";
    }
    table << "\nstd::vector<std::span<const TextEntry>> " << m.lang << "Chunks()\n{\n    return {";
    for (int c = 0; c < chunks; ++c)
        table << (c ? ", " : "") << m.lang << "Chunk" << c << "()";
    table << "};\n}\n\n} // namespace velmora::i18n::generated\n";
    writeIfChanged(sourceDir / ("strings_" + m.lang + "_table.cpp"), table.str());
}

// For the tests: every key that the tree offers as a member, read through the typed members.
void writeTypedAccess(const Model& m, const fs::path& testDir)
{
    std::ostringstream o;
    o << kHeaderNote << "\n#include \"i18n/typed_access.h\"\n\n";
    for (const auto& top : m.topLevel)
        o << "#include \"i18n/texts/" << top << ".h\"\n";
    o << "\nnamespace velmora::i18n::testing {\n\nconst std::vector<TypedAccess>& "
         "typedAccess()\n{\n"
      << "    static const std::vector<TypedAccess> all = {\n";
    for (const auto& path : m.namespaceOrder) {
        const auto& ns = m.namespaces.at(path);
        std::string chain = "t";
        std::string p;
        for (size_t start = 0;;) {
            auto dot = path.find('.', start);
            chain += "." + memberName(path.substr(start, dot - start)) + "()";
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        for (const Entry* e : ns.members) {
            std::string call = chain + "." + memberName(lastSegment(e->key)) + "(";
            std::vector<std::string> args;
            for (const auto& param : e->params) {
                if (e->kind == Kind::Rich && param != e->count)
                    args.push_back("TextSpan{a.text(u\"" + param + "\"), {}, {}}");
                else
                    args.push_back("a.arg(u\"" + param + "\")");
            }
            call += join(args, ", ") + ")";
            o << "        {\"" << e->key << "\", [](const Translations& t, const TestArgs& a) { "
              << "(void)a; return TypedValue(" << call << "); }},\n";
        }
    }
    o << "    };\n    return all;\n}\n\n} // namespace velmora::i18n::testing\n";
    writeIfChanged(testDir / ("typed_access_" + m.lang + ".cpp"), o.str());
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Plain:
        return "plain";
    case Kind::Param:
        return "parametrised";
    case Kind::Plural:
        return "plural";
    case Kind::Rich:
        return "rich";
    case Kind::List:
        return "list item";
    case Kind::Map:
        return "map entry";
    }
    return "?";
}

// Every difference of shape between a language and the base, one line each.
std::vector<std::string> shapeDifferences(const Model& m, const Model& base)
{
    std::vector<std::string> out;
    if (m.namespaceOrder != base.namespaceOrder)
        out.push_back("the namespaces differ from the base file's");
    std::set<std::string> basePaths, paths;
    for (const auto& f : base.flat)
        basePaths.insert(f.path);
    for (const auto& f : m.flat)
        paths.insert(f.path);
    for (const auto& f : base.flat)
        if (!paths.count(f.path))
            out.push_back(f.path + ": missing");
    for (const auto& f : m.flat)
        if (!basePaths.count(f.path))
            out.push_back(f.path + ": not a key of the base file");
    if (!out.empty())
        return out;
    for (size_t i = 0; i < m.flat.size(); ++i) {
        const FlatKey& f = m.flat[i];
        const FlatKey& b = base.flat[i];
        if (f.path != b.path) {
            out.push_back(f.path + ": out of the base file's order (" + b.path + " stands here)");
            continue;
        }
        if (f.entry->kind != b.entry->kind)
            out.push_back(f.path + ": " + kindName(f.entry->kind) + ", the base has a "
                + kindName(b.entry->kind) + " text");
        else if (f.entry->params != b.entry->params)
            out.push_back(f.path + ": parameters (" + join(f.entry->params, ", ")
                + ") differ from the base's (" + join(b.entry->params, ", ") + ")");
        else if (f.entry->count != b.entry->count)
            out.push_back(
                f.path + ": counts by " + f.entry->count + ", the base by " + b.entry->count);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string basePath;
    for (size_t i = 0; i + 1 < args.size();) {
        if (args[i] == "--base" || args[i] == "--web-domain") {
            (args[i] == "--base" ? basePath : g_webDomain) = args[i + 1];
            args.erase(
                args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else {
            ++i;
        }
    }
    if (args.size() != 5) {
        std::cerr << "usage: i18n_gen <data.json> <include-dir> <source-dir> <test-dir> <chunks>"
                     " [--base <strings_en.json>] [--web-domain <domain>]\n";
        return 2;
    }
    try {
        Model m = load(args[0]);
        const int chunks = std::stoi(args[4]);
        if (basePath.empty()) {
            if (m.lang != "en")
                throw std::runtime_error(args[0] + ": a language other than English needs --base");
            writeTree(m, args[1], args[2], chunks);
            writeTypedAccess(m, args[3]);
        } else {
            const Model base = load(basePath);
            const auto differences = shapeDifferences(m, base);
            if (!differences.empty()) {
                std::cerr << "i18n_gen: " << args[0] << " differs from " << basePath << ":\n";
                for (size_t i = 0; i < differences.size() && i < 50; ++i)
                    std::cerr << "  " << differences[i] << "\n";
                if (differences.size() > 50)
                    std::cerr << "  ... " << differences.size() - 50 << " more\n";
                return 1;
            }
        }
        writeData(m, args[2], chunks);
    } catch (const std::exception& e) {
        std::cerr << "i18n_gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
