#include "StartCommand.h"

#include <algorithm>

namespace ostrune::sfx {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The text with every "><" replaced by the folder and a backslash (none when the text goes on with
// one). Before a quote the backslash is doubled, since a program reads a backslash before a quote
// as escaping it.
std::string withFolder(std::string_view text, std::string_view folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
    folder.remove_suffix(1);
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "><") == 0) {
      out += folder;
      const char next = i + 2 < text.size() ? text[i + 2] : '\0';
      if (next == '"') {
        out += "\\\\";
      } else if (next != '\\' && next != '/') {
        out += '\\';
      }
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A word of the argument text and the blanks in front of it, as the mapper wrote them. A blank
// inside quotes belongs to the word.
struct Word {
  std::string_view blanks;
  std::string_view text;
};

std::vector<Word> wordsOf(std::string_view text) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blanks = at;
    while (at < text.size() && isBlank(text[at])) {
      ++at;
    }
    const std::size_t start = at;
    bool quoted = false;
    while (at < text.size() && (quoted || !isBlank(text[at]))) {
      quoted = text[at] == '"' ? !quoted : quoted;
      ++at;
    }
    words.push_back({text.substr(blanks, start - blanks), text.substr(start, at - start)});
  }
  return words;
}

bool holdsFolderMark(std::string_view word) {
  return word.find("><") != std::string_view::npos;
}

// Whether a "><" of the word stands outside the quotes that the mapper put in it.
bool marksFolderOutsideQuotes(std::string_view word) {
  bool quoted = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && word.compare(i, 2, "><") == 0) {
      return true;
    }
  }
  return false;
}

// The argument that a program reads from one word of its command line, as Windows programs
// split them: the quotes taken away ("" inside quotes being one quote), the backslashes in front
// of a quote halved, an odd one escaping it.
std::string argumentOf(std::string_view word) {
  std::string argument;
  bool quoted = false;
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c != '"') {
      argument.append(backslashes, '\\');
    } else {
      argument.append(backslashes / 2, '\\');
      if (backslashes % 2 == 0 && !(quoted && i + 1 < word.size() && word[i + 1] == '"')) {
        quoted = !quoted;
        backslashes = 0;
        continue;
      }
      i += backslashes % 2 == 0 ? 1 : 0;  // "" inside quotes: the second one is the quote
    }
    backslashes = 0;
    argument += c;
  }
  argument.append(backslashes, '\\');
  return argument;
}

// Whether a word goes on with the path of the word before it, as part of a file name with blanks.
bool continuesPath(std::string_view word) {
  return !word.empty() && word[0] != '+' && word[0] != '-' && word[0] != '/' &&
         !holdsFolderMark(word) && word.find('"') == std::string_view::npos;
}

std::string expandArguments(std::string_view text, std::string_view folder) {
  const std::vector<Word> words = wordsOf(text);
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    out += words[i].blanks;
    const std::string_view word = words[i].text;
    if (!holdsFolderMark(word) || word.find('"') != std::string_view::npos) {
      // Quotes around a part of the word only (><"read me.txt") leave the folder outside them,
      // where its blank would split the word: the word is quoted whole instead.
      const bool split = marksFolderOutsideQuotes(word) &&
                         std::find_if(folder.begin(), folder.end(), isBlank) != folder.end();
      out += split ? quoteArgument(argumentOf(withFolder(word, folder))) : withFolder(word, folder);
      continue;
    }
    std::string path(word);
    // A path that ends in a backslash, as "><" alone does, names a folder: a name that went on
    // after it would begin with a blank, so the next word is a word of its own.
    const auto endsInFolder = [&path] {
      return path.back() == '\\' || path.back() == '/' || path.ends_with("><");
    };
    while (i + 1 < words.size() && !endsInFolder() && continuesPath(words[i + 1].text)) {
      ++i;
      path += words[i].blanks;
      path += words[i].text;
    }
    const std::string expanded = withFolder(path, folder);
    out += std::find_if(expanded.begin(), expanded.end(), isBlank) == expanded.end()
               ? expanded
               : quoteArgument(expanded);
  }
  return out;
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool hasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A full path: a drive and its root ("C:\"), or a share ("\\server").
bool isFull(std::string_view path) {
  return (hasDrive(path) && path.size() >= 3 && isSeparator(path[2])) ||
         (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
}

std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !isSeparator(path.back()) && !isSeparator(name.front())) {
    path += '\\';
  }
  return path + std::string(name);
}

// The drive or share root of a full folder, without a final backslash: "C:", "\\server\share".
std::string rootOf(std::string_view folder) {
  if (hasDrive(folder)) {
    return std::string(folder.substr(0, 2));
  }
  std::size_t at = 2;
  for (int part = 0; part < 2 && at < folder.size(); ++part) {
    while (at < folder.size() && !isSeparator(folder[at])) {
      ++at;
    }
    if (part == 0) {
      ++at;
    }
  }
  return std::string(folder.substr(0, at));
}

}  // namespace

FoundProgram findProgram(const std::string& named, const ProgramSearch& search) {
  std::string program = named;
  for (char& c : program) {
    if (c == '/') {
      c = '\\';
    }
  }
  const std::size_t nameStart = program.find_last_of("\\/:") + 1;  // npos + 1 == 0
  // The names tried in each place: with ".exe" first when the name has no extension.
  std::vector<std::string> names;
  if (program.find('.', nameStart) == std::string::npos) {
    names.push_back(program + ".exe");
  }
  names.push_back(program);
  const auto tryIn = [&](std::string_view folder, FoundProgram::Place place) -> FoundProgram {
    for (const std::string& name : names) {
      std::string path = folder.empty() ? name : joined(folder, name);
      if (search.isFile(path)) {
        return {std::move(path), place};
      }
    }
    return {};
  };

  if (nameStart != 0) {
    // A name with a folder: where it says, never the current folder.
    if (isFull(program)) {
      return tryIn("", FoundProgram::Place::Named);
    }
    std::string base = search.extractionFolder;
    if (isSeparator(program[0])) {
      base = rootOf(search.extractionFolder);
    } else if (hasDrive(program)) {
      // "D:name": Windows would take the current folder of that drive; its root here.
      for (std::string& name : names) {
        name = name.substr(0, 2) + '\\' + name.substr(2);
      }
      base.clear();
    }
    return tryIn(base, FoundProgram::Place::Named);
  }
  if (FoundProgram found = tryIn(search.extractionFolder, FoundProgram::Place::ExtractionFolder);
      found.found()) {
    return found;
  }
  for (const std::string& folder : search.systemFolders) {
    if (FoundProgram found = tryIn(folder, FoundProgram::Place::SystemFolder); found.found()) {
      return found;
    }
  }
  std::string_view rest = search.pathVariable;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    std::string folder;
    for (const char c : trimmed(rest.substr(0, semicolon))) {
      if (c != '"') {
        folder += c;
      }
    }
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    // "." and other relative entries would name the current folder.
    if (!isFull(folder)) {
      continue;
    }
    if (FoundProgram found = tryIn(folder, FoundProgram::Place::PathVariable); found.found()) {
      return found;
    }
  }
  return {};
}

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
    command.arguments = expandArguments(trimmed(text.substr(bar + 1)), folder);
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

char commandProcessorCharacter(std::string_view programPath, std::string_view commandText,
                               std::string_view folder) {
  const auto endsWith = [programPath](std::string_view extension) {
    if (programPath.size() < extension.size()) {
      return false;
    }
    const std::string_view end = programPath.substr(programPath.size() - extension.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
      const char c =
          end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
      if (c != extension[i]) {
        return false;
      }
    }
    return true;
  };
  const std::size_t bar = commandText.find('|');
  if (!(endsWith(".bat") || endsWith(".cmd")) || bar == std::string_view::npos ||
      commandText.find("><", bar) == std::string_view::npos) {
    return '\0';
  }
  const std::size_t at = folder.find_first_of("&^%");
  return at == std::string_view::npos ? '\0' : folder[at];
}

std::string StartCommand::processCommandLine() const {
  std::string line = "\"" + program + "\"";
  if (!arguments.empty()) {
    line += ' ' + arguments;
  }
  return line;
}

std::string StartCommand::display() const {
  return arguments.empty() ? program : program + ' ' + arguments;
}

}  // namespace ostrune::sfx
