#include "StartCommand.h"

namespace ostrune::sfx {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && space(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string withFolder(std::string_view text, std::string_view folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
    folder.remove_suffix(1);
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "><") == 0) {
      out += folder;
      const bool separatorFollows =
          i + 2 < text.size() && (text[i + 2] == '\\' || text[i + 2] == '/');
      if (!separatorFollows) {
        out += '\\';
      }
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

StartCommand expandCommandLine(std::string_view text, std::string_view folder) {
  const std::size_t bar = text.find('|');
  StartCommand command;
  std::string program = withFolder(trimmed(text.substr(0, bar)), folder);
  for (const char c : program) {
    if (c != '"') {
      command.program += c;
    }
  }
  command.program = std::string(trimmed(command.program));
  if (bar != std::string_view::npos) {
    command.argument = withFolder(trimmed(text.substr(bar + 1)), folder);
  }
  return command;
}

std::string quoteArgument(std::string_view argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only where a quote follows them.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  out += '"';
  return out;
}

std::string StartCommand::processCommandLine() const {
  std::string line = "\"" + program + "\"";
  if (!argument.empty()) {
    line += ' ' + quoteArgument(argument);
  }
  return line;
}

std::string StartCommand::display() const {
  return argument.empty() ? program : program + ' ' + argument;
}

}  // namespace ostrune::sfx
