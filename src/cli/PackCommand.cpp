#include "cli/PackCommand.h"

#include <QDir>
#include <cstdio>

#include "cli/ScanCommand.h"
#include "packaging/MakeZip.h"
#include "packaging/PackingProgressView.h"
#include "packaging/TZipArchiver.h"
#include "platform/Dialogs.h"
#include "platform/Terminal.h"

namespace ostrune::cli {
namespace {

QString usage() {
  return QStringLiteral(
             "Usage: %1 pack [OPTIONS] --out FILE [MAP...]\n"
             "\n"
             "Packs the package contents of the maps, built as scan builds them, into the zip\n"
             "archive FILE, as the main window's Make Zip does. An existing FILE is replaced.\n"
             "\n"
             "Options:\n"
             "  --out FILE              the archive to write (required)\n"
             "  --quiet                 show no progress line\n")
             .arg(toolName()) +
         scanOptionsUsage() + QStringLiteral("  -h, --help              show this help\n");
}

// The progress line on a terminal: the file being packed and how far it and the batch are,
// redrawn in place. Messages that come meanwhile start on a line of their own.
class ProgressLine : public PackingProgressView {
 public:
  explicit ProgressLine(std::FILE* stream) : stream_(stream) {}
  ~ProgressLine() override { clear(); }

  void display() override {}
  void setFileBeingZipped(const QString& name) override {
    name_ = name;
    current_ = 0;  // a new file starts empty
    draw();
  }
  void setCurrentPosition(int position) override {
    current_ = percent(position);
    draw();
  }
  void setTotalPosition(int position) override {
    total_ = percent(position);
    draw();
  }
  void setStatusPanel(int, const QString&) override {}

  // Takes the line away, so that what is written next starts at the left.
  void clear() {
    if (shown_) {
      write(QStringLiteral("\r\x1b[K"));
      shown_ = false;
      last_.clear();
    }
  }

 private:
  static int percent(int position) {
    return (position - PackingProgressView::kBarMinimum) /
           ((PackingProgressView::kBarMaximum - PackingProgressView::kBarMinimum) / 100);
  }
  void draw() {
    if (name_.isEmpty()) {
      clear();
      return;
    }
    const QString line = QStringLiteral("%1  %2%  total %3%").arg(name_).arg(current_).arg(total_);
    if (line == last_) {
      return;
    }
    last_ = line;
    shown_ = true;
    write(QStringLiteral("\r\x1b[K") + line);
  }
  void write(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream_);
    std::fflush(stream_);
  }

  std::FILE* stream_;
  QString name_;
  QString last_;
  int current_ = 0;
  int total_ = 0;
  bool shown_ = false;
};

// Passes every message on, after taking the progress line away.
class LineClearingDialogs : public Dialogs {
 public:
  LineClearingDialogs(Dialogs& inner, ProgressLine*& line) : inner_(inner), line_(line) {}
  void message(MessageIcon icon, const QString& caption, const QString& text) override {
    if (line_ != nullptr) {
      line_->clear();
    }
    inner_.message(icon, caption, text);
  }
  std::optional<QString> openFileName(const FileDialogOptions& options) override {
    return inner_.openFileName(options);
  }
  std::optional<QString> saveFileName(const FileDialogOptions& options) override {
    return inner_.saveFileName(options);
  }

 private:
  Dialogs& inner_;
  ProgressLine*& line_;
};

}  // namespace

Command packCommand() {
  return {QStringLiteral("pack"), QStringLiteral("[OPTIONS] --out FILE [MAP...]"),
          QStringLiteral("pack the package contents of maps into a zip archive"), &runPack};
}

int runPack(const QStringList& arguments, Dialogs& dialogs) {
  const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption quiet(QStringLiteral("quiet"));
  PackageScan scan;
  if (const std::optional<int> status =
          scanPackage(arguments, {out, quiet}, usage(), dialogs, scan)) {
    return *status;
  }
  if (!scan.parser.isSet(out) || scan.parser.value(out).isEmpty()) {
    return usageError(dialogs, QStringLiteral("the archive to write is missing: --out FILE"),
                      usage());
  }
  const QString zipName = QDir::toNativeSeparators(QDir().absoluteFilePath(scan.parser.value(out)));

  ProgressLine* line = nullptr;
  LineClearingDialogs messages(dialogs, line);
  const bool showProgress = !scan.parser.isSet(quiet) && isTerminal(stderr);
  TZipArchiver archiver(messages);
  MakeZip::Host host;
  const bool descriptionFile = scan.options.fileId;
  host.descriptionFile = [descriptionFile] { return descriptionFile; };
  if (showProgress) {
    host.createProgressView = [&line]() -> std::unique_ptr<PackingProgressView> {
      auto view = std::make_unique<ProgressLine>(stderr);
      line = view.get();
      return view;
    };
  }
  MakeZip command(scan.state, archiver, messages, host);
  const MakeZip::Result result = command.pack(zipName);
  line = nullptr;
  return result.succeeded() ? ExitSuccess : ExitFailure;
}

}  // namespace ostrune::cli
