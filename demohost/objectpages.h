#pragma once
// The graphical pages of the demo application: a screen of values with an object
// of every kind laid over it (web link, mail, a file opened by its program, a
// picture, a letter, a chart and a spreadsheet), the screen and session pictures,
// and a page of the protocol's edge cases that a correct client must refuse or
// drop.

#include "demohost/graphics.h"
#include "demohost/stream5250.h"

#include <string>

namespace demohost {

// The files the pages send, in the host's file system (ifs/zep/objets).
constexpr const char* kObjectFilesFolder = "zep/objets";
constexpr const char* kLogoFile = "logo.jpg";
constexpr const char* kScreenPictureFile = "ecran.jpg";
constexpr const char* kSessionPictureFile = "session.jpg";
constexpr const char* kLetterFile = "lettre.ott";
constexpr const char* kNoticeFile = "notice.txt";
constexpr const char* kTallPictureFile = "haute.gif"; // 35 bytes announcing 1 x 65535 pixels

class ObjectPages {
public:
    // files: the folder holding the files above.
    ObjectPages(const HostCodec& codec, std::string files) : codec_(codec), files_(std::move(files)) {}

    void drawObjects(ds::Screen& s) const;
    void drawChecks(ds::Screen& s) const;
    // Type 1: every kind over the objects page, after a reset.
    GraphicsScript objects() const;
    // Type 1: the edge cases over the checks page, after a reset.
    GraphicsScript checks() const;
    // Type 1: 00 00 00, every object hidden.
    GraphicsScript clear() const;
    // Type 2: the screen picture, or its removal.
    GraphicsScript screenPicture(bool on) const;
    // Type 4: the session picture in a mode (0 removes it).
    GraphicsScript sessionPicture(int mode) const;

private:
    std::string file(const char* name) const { return files_ + "/" + name; }

    const HostCodec& codec_;
    std::string files_;
};

} // namespace demohost
