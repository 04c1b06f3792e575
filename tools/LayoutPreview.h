#pragma once
// The layout preview: draws screens as the device presets show them into PNG files, offscreen,
// and one contact sheet of them all with each preset's name under its picture.
//
//   <output>/<screen>-<preset>.png   one per screen and preset, at the preset's size
//   <output>/contact-sheet.png       a row per screen, a column per preset; past 12 rows the
//   <output>/contact-sheet-2.png     rows go on in the next sheet, and so on
//
// The screens are those the content check boots: at every preset the questions of the course
// it reads ("question-N-Q"), one row each for all presets; a question a preset's course lacks is
// told and its picture left blank there.
//
// With `boxes`, every laid-out node on screen gets its box outlined and its scene / element
// name written at the box's top-left corner.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

struct PreviewOptions {
  std::string contentRoot;
  std::string outputDir;  // made when missing
  // A scene of the scene file to lay out alone; empty: every screen the content check boots.
  std::string sceneName;
  // Of those screens only these, as the content check takes them (screenIsSelected); a name that
  // is no screen writes nothing.
  std::vector<std::string> screens;
  std::vector<std::string> devices;  // preset names; empty: every preset
  std::string locale = "en";
  bool boxes = false;
  bool verbose = false;
};

// The files written, in order (the contact sheets last); empty with the reason printed to `err`
// when the preview could not be made.
std::vector<std::string> runPreview(const PreviewOptions& options, std::ostream& err);

}  // namespace tools
