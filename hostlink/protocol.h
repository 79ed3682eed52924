#pragma once
// The numbers both ends of a connection agree on, once for the terminal, the
// library, the transfer tool and the demo host.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hostlink {

// The largest frame body either end sends or takes (32,767 bytes): the size of
// every message buffer.
constexpr int kMessageCapacity = 0x7FFF;

// Login, both dialects: the host's ready byte (any other value: it cannot take
// the connection), the client's code page (big-endian), the host's table, the
// scramble flag, then the credentials, always scrambled, and the answer, which
// starts with kAnswerOk when the host takes them.
constexpr uint8_t kReady = 0;
constexpr uint8_t kNotReady = 1;
constexpr int kCodePageSize = 4;
constexpr int kTableSize = 256;
constexpr uint8_t kScrambleOn = 1;
constexpr std::string_view kAnswerOk = "OK";
// Terminal login: the client's details before the flag frame.
constexpr int kAddressSize = 4; // the host's IPv4 address as the client reached it
constexpr int kPortSize = 2;    // the client's local port, big-endian
constexpr int kGraphicalSize = 1;
// The terminal login's answer after kAnswerOk: the display device, the session
// identifier (the command channel's first frame) and the title, blank-padded.
constexpr std::size_t kAnswerDeviceAt = 2;
constexpr std::size_t kAnswerDeviceSize = 10;
constexpr std::size_t kAnswerSessionAt = 12;
constexpr std::size_t kAnswerSessionSize = 26;
constexpr std::size_t kAnswerTitleAt = 38;
constexpr std::size_t kAnswerTitleSize = 20;

// The two screen sizes.
constexpr int kSmallRows = 24;
constexpr int kSmallCols = 80;
constexpr int kLargeRows = 27;
constexpr int kLargeCols = 132;
// The saved-screen image (the client's answer to SAVE SCREEN, given back with
// RESTORE SCREEN): the screen state, the display buffer, then one record per
// field, little-endian.
constexpr std::size_t kScreenStateSize = 48;
constexpr std::size_t kStateReservedOffset = 44; // the state's last 4 bytes, never restored
constexpr std::size_t kFieldRecordSize = 28;
constexpr int kMaxFields = 1800; // records of the field format table

// Terminal session: the 1-byte frame that opens every host message.
constexpr uint8_t kTypeScreen = 0x00;         // one frame: a 5250 data stream or a saved screen
constexpr uint8_t kTypeObjects = 0x01;        // graphical objects, frames read by their handler
constexpr uint8_t kTypeScreenPicture = 0x02;  // background picture of the screen
constexpr uint8_t kTypeIndicator = 0x03;      // one more 1-byte frame: kIndicatorOn or kIndicatorOff
constexpr uint8_t kTypeSessionPicture = 0x04; // background picture of the session
constexpr uint8_t kTypeHostText = 0x05;       // one frame: the host's status text
constexpr uint8_t kTypeUnlock = 0xFF;         // nothing follows: the keyboard is given back

// The host text (kTypeHostText): its characters 11 to 20 name the screen.
constexpr int kHostTextScreenAt = 10;
constexpr int kHostTextScreenSize = 10;

// Values of the frame after kTypeIndicator: the message-waiting light.
constexpr uint8_t kIndicatorOn = 3;
constexpr uint8_t kIndicatorOff = 5;

// Messages kTypeObjects, kTypeScreenPicture and kTypeSessionPicture: the frames
// their readers take, and the client's answers.
// Kind codes of the graphical objects, and the item names they use.
constexpr std::string_view kKindWeb = "WEB";
constexpr std::string_view kKindMail = "EMA";
constexpr std::string_view kKindShell = "SHE";
constexpr std::string_view kKindImage = "IMG";
constexpr std::string_view kKindWord = "WOR";
constexpr std::string_view kKindChart = "CHA";
constexpr std::string_view kKindExcel = "EXC";
constexpr std::string_view kMailTo = "MAILTO";    // the mail's address; CC, SUBJECT, ... follow
constexpr std::string_view kMailBody = "BODY";
constexpr std::string_view kShellProgram = "PGM";
constexpr std::string_view kShellParameter = "PARAM";
constexpr std::string_view kShellFile = "FIC";       // a file fetched from the host
constexpr std::string_view kShellFixedFile = "FICFIX"; // a file of the PC, named in the item
constexpr int kKindFrameCapacity = 3;        // a kind code, or one of the two below
constexpr uint8_t kObjectsEnd[3] = {0, 0, 0};   // ends the message; as its first frame, after a reset
constexpr uint8_t kObjectsReset[3] = {1, 0, 0}; // first frame only: reset, then a kind frame
constexpr int kWebHeaderCapacity = 6;
constexpr int kMailItemCapacity = 16;
constexpr int kImageHeaderCapacity = 3;
constexpr int kMinItemFrame = 2;             // a shorter SHE or EMA item frame ends the items
constexpr int kMinFileFrame = 30;            // a shorter FIC, IMG or WOR file frame is ignored
constexpr int kMinColumnFrame = 13;          // a shorter EXC column frame ends the columns
constexpr int kHostNameSize = 10;            // names of folders, items and variables
constexpr int kFileDescriptionSize = 8;      // size, then date (seconds since 1970), big-endian
// The answer to a file description: the local copy is current (or the file is
// refused), or send the file.
constexpr uint8_t kFetchCurrent = 0x00;
constexpr uint8_t kFetchSend = 0x01;
// Session picture modes.
constexpr uint8_t kSessionPictureNone = 0;
constexpr uint8_t kSessionPictureFallback = 1; // when no screen picture is set
constexpr uint8_t kSessionPictureAlways = 2;

// Terminal session, client to host: the type frame of an inbound record, then the
// record frame; and the lone keep-alive frame.
constexpr uint8_t kTypeRecord = 0x00;
constexpr uint8_t kKeepAlive = 0x02;
// A post-it request: this type frame, then the kPostitRequestSize-byte request.
constexpr uint8_t kTypePostitRequest = 0x01;

// Command channel (the second connection) and post-it requests: texts in the
// host code page, every field blank-padded.
//   0-9 command word, 10-19 sub-command, 20-29 screen (requests only),
//   30-49 first key (the note's name), 50-57 second key (its date, dd/mm/yy).
constexpr int kCommandWordSize = 10;
constexpr int kSubCommandAt = 10;
constexpr int kSubCommandSize = 10;
constexpr int kScreenIdAt = 20;
constexpr int kScreenIdSize = 10;
constexpr int kFirstKeyAt = 30;
constexpr int kFirstKeySize = 20;
constexpr int kSecondKeyAt = 50;
constexpr int kSecondKeySize = 8;
constexpr int kPostitRequestSize = 58;

constexpr std::string_view kCommandPostit = "*POSTIT";
constexpr std::string_view kCommandRun = "*CMD";      // then one frame: the command text
constexpr std::string_view kCommandFile = "*FICAS";   // then the name frame and a file transfer
constexpr std::string_view kPostitSave = "SAVE";      // host: send the note back; client: keep it
constexpr std::string_view kPostitDelete = "DELETE";  // client: forget it
constexpr std::string_view kPostitHide = "CACHE";     // destroy every note
constexpr std::string_view kPostitShow = "AFFICHE";   // one note, its content in the next frame
constexpr std::string_view kPostitLast = "*LAST";     // first key of AFFICHE: arrange and show them
constexpr std::string_view kNoDate = "99/99/99";
constexpr std::string_view kRunSystem = "SYSTEM ";    // *CMD prefix: the rest through the shell
constexpr std::string_view kRunChooseFile = "F4";     // *CMD: the user picks the file to open

// File transfer to the PC: a header frame (text flag, one unused byte, the name),
// then blocks, each announced by a 2-byte big-endian length; 0 ends the file.
// The client answers kAnswerOk or a French text before and after the blocks.
constexpr uint8_t kTextFlag = 'O';
constexpr int kFileNameAt = 2;
constexpr int kBlockAnnounceSize = 2;

// The longest PC file name a host names, in a pushed file or a library answer.
constexpr int kMaxFileName = 499;

// Larger files are never taken from a host: pushed, fetched or offered as updates.
constexpr uint32_t kMaxHostFile = 64u << 20;

// Library session: the operation a program announces (zquoi) before its texts.
constexpr int kOpSql = 10;
constexpr int kOpFileToPc = 20;
constexpr int kOpTableUpload = 40;
constexpr int kOpFileToHost = 50;

} // namespace hostlink
