#pragma once

#include <QString>
#include <exception>

namespace ostrune {

// A numbered failure of the archive component: it ends the directory read (or a step of the
// self-extractor conversion) that raised it, and the component shows the number's text, with
// argument filled in where the text has a place for it, when show is set.
class EZipArchiver : public std::exception {
 public:
  explicit EZipArchiver(int number, QString argument = {}, bool show = true)
      : number_(number), argument_(std::move(argument)), show_(show) {}

  int number() const { return number_; }
  const QString& argument() const { return argument_; }
  bool show() const { return show_; }
  const char* what() const noexcept override { return "archive component failure"; }

 private:
  int number_;
  QString argument_;
  bool show_;
};

}  // namespace ostrune
