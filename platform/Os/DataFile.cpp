/*
 * Turns the text of a resource library into a map of messages. Each line is cut off the remaining
 * text and then eaten from the front: the Take functions advance the view past what they read, and
 * what is left must be blank or a comment. One bad line discards the whole library.
 */
#include <Os/DataFile.h>

#include <Hqx/String.h>
#include <Os/File.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace Os {
namespace {

void SkipBlanks(std::string_view& line) {
    // On a line of blanks the search yields npos, which the minimum turns into the line's length,
    // leaving it empty.
    line.remove_prefix(std::min(line.find_first_not_of(" \t\r"), line.size()));
}

// Takes the view by value, so that looking ahead does not advance the caller's line.
bool AtEndOfLine(std::string_view line) {
    SkipBlanks(line);
    return line.empty() || line.front() == '#';
}

std::optional<std::uint32_t> TakeId(std::string_view& line) {
    SkipBlanks(line);
    if (!line.starts_with("0x"))
        return std::nullopt;
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(line.data() + 2, line.data() + line.size(), id, 16);
    line.remove_prefix(end - line.data());
    // Fails without a digit after the prefix and on more than 32 bits, as in 0x100000000.
    return error == std::errc() ? std::optional(id) : std::nullopt;
}

std::optional<std::string> TakeQuotedText(std::string_view& line) {
    SkipBlanks(line);
    if (!line.starts_with('"'))
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"') {
            line.remove_prefix(i + 1);
            return text;
        }
        // A backslash steps on to the next character, so \" does not end the text; \n becomes a
        // line feed and any other character stands for itself. A backslash at the end of the line
        // leaves the text unclosed.
        const bool escaped = line[i] == '\\' && ++i < line.size();
        if (i < line.size())
            text += escaped && line[i] == 'n' ? '\n' : line[i];
    }
    return std::nullopt;
}

/// Splits off the first line, without its line feed.
std::string_view TakeLine(std::string_view& text) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // The last line may lack a line feed; then end + 1 would pass the end of the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    return line;
}

} // namespace

// Not with the streams' line reading, which takes running out of memory for the end of the text.
DataFileHandle ParseDataFile(const std::string& text) {
    auto file = std::make_shared<DataFile>();
    for (std::string_view rest = text; !rest.empty();) {
        std::string_view line = TakeLine(rest);
        if (AtEndOfLine(line))
            continue;
        const std::optional<std::uint32_t> id = TakeId(line);
        const std::optional<std::string> message = TakeQuotedText(line);
        if (!id || !message || !AtEndOfLine(line))
            return nullptr;
        std::wstring wide = Hqx::MakeWideString(*message);
        // Converting back must give the same bytes, or the message was not valid UTF-8.
        const bool isUtf8 = Hqx::MakeNarrowString(wide) == *message;
        if (!isUtf8 || !file->messages.emplace(*id, std::move(wide)).second)
            return nullptr;
    }
    return file->messages.empty() ? nullptr : file;
}

DataFileHandle LoadDataFile(const std::wstring& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path);
    return bytes ? ParseDataFile(std::string(bytes->begin(), bytes->end())) : nullptr;
}

} // namespace Os
