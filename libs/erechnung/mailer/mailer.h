#pragma once
// Mail for the e-invoice dispatch: one message described by a plain record
// becomes the exact bytes of an Internet message (RFC 5322 with MIME), and one
// SMTP dialogue hands those bytes to the user's own mail server.
//
// Building is a pure function apart from the clock (the Date header) and the
// secure random source (Message-ID, boundaries), both of which can be put in
// by the caller. The dialogue is written here on OpenSSL rather than taken
// from a library, because the dispatch must know the phase in which a
// dialogue ended, every recipient's own reply and, above all, whether the
// whole message went out before the connection broke: such an outcome is
// uncertain and must never be reported as a failure (it would invite a second,
// duplicate send). The package keeps no state; every call owns its
// connection, so calls may run on several threads at once.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/zeit.h"

namespace zelto::mailer {

// "ssl", "starttls" or "none"; empty counts as "none".
using EncryptionMode = std::string;

struct Account {
  std::string Host;
  int Port = 0;
  std::string Username;
  std::string Password;  // never written anywhere by this package
  EncryptionMode Encryption;
  bool AuthEnabled = false;
  bool SkipCertificateVerify = false;  // opt-in: do not verify the server certificate
  // The limit of each step of setting up the connection (connecting, TLS,
  // the greeting, EHLO, STARTTLS, the login); 0 or less: 15.
  int TimeoutSeconds = 0;
  std::string FromAddress;
  std::string FromName;
  // Stopping it (or the end of the program) ends a dialogue at its next wait.
  std::stop_token Stop;
};

struct Attachment {
  std::string Filename;
  std::string ContentType;
  std::string Data;
};

// Addresses are plain addresses (no display names, no angle brackets),
// validated by the caller.
struct Message {
  std::vector<std::string> To;
  std::string Subject;
  std::string Text;
  std::string HTML;  // empty: none
  std::vector<Attachment> Attachments;
  std::vector<std::string> Cc;
  std::vector<std::string> Bcc;  // envelope only, never a header
  std::string ReplyTo;           // empty: none
  std::string MessageID;         // without angle brackets; empty: Build makes one
};

// What Build draws on besides the message: the clock of the Date header
// (written in the machine's local zone) and the secure random source. Empty
// members mean the system clock and OpenSSL's generator.
struct Sources {
  zeit::Uhr Now;
  std::function<Ergebnis<>(unsigned char* out, size_t n)> Random;
};

struct Built {
  std::string Raw;        // the message bytes, lines ended by CR LF
  std::string MessageID;  // as written into the header, without angle brackets
};

Ergebnis<Built> Build(const Account& account, Message message, const Sources& sources = {});

// The envelope recipients: To, Cc, then Bcc, trimmed, without empty entries
// and without repeats (compared in lower case; the first form is kept).
std::vector<std::string> Recipients(const Message& message);

// ---- SMTP

// The step in which a dialogue ended; also stored with a dispatch.
namespace Phase {
inline constexpr const char* Connection = "verbindung";
inline constexpr const char* Login = "anmeldung";
inline constexpr const char* Sender = "absender";
inline constexpr const char* Recipient = "empfaenger";
inline constexpr const char* Data = "daten";
inline constexpr const char* Confirmation = "bestaetigung";
}  // namespace Phase

struct TransmitError {
  std::string Phase;  // empty: not a failure of an SMTP dialogue (a substituted transmission's own error)
  bool Uncertain = false;  // the message may have been delivered although the dialogue failed
  std::map<std::string, std::string> Rejected;  // set only when no recipient was accepted
  Fehler Err;                                   // the cause

  // "mailer: <phase>: <cause>[; abgelehnt: a (reply); b (reply)]"; without a
  // phase the cause's text alone.
  std::string Text() const;
  // The same as an error value that keeps the cause reachable.
  Fehler AlsFehler() const;
};

struct Result {
  std::vector<std::string> Accepted;            // in the order sent
  std::map<std::string, std::string> Rejected;  // only when another recipient was accepted
  std::string ServerReply;                      // code, blank, text of the final reply
  std::optional<Fehler> QuitErr;                // informational only
};

// The outcome of one transmission: the result gathered so far, also beside
// an error.
struct Transmission {
  Result result;
  std::optional<TransmitError> error;
};

// The form of a transmission function, so that a simulated one can stand in
// for the real dialogue.
using TransmitFunction =
    std::function<Transmission(const Account&, const std::vector<std::string>& recipients, std::string_view raw)>;

// One complete dialogue: connect, log in, MAIL, RCPT for every recipient,
// DATA, the message, QUIT.
Transmission Transmit(const Account& account, const std::vector<std::string>& recipients, std::string_view raw);

// Connect and log in, then QUIT: the connection test of the settings.
std::optional<TransmitError> Check(const Account& account);

namespace detail {
// The absolute deadline of a whole dialogue after connecting. Only tests
// lower it; the program always uses ten minutes.
inline constexpr std::chrono::seconds Dialogfrist{600};
Transmission transmit(const Account& account, const std::vector<std::string>& recipients, std::string_view raw,
                      std::chrono::milliseconds frist);
std::optional<TransmitError> check(const Account& account, std::chrono::milliseconds frist);

// The building blocks of a message, exposed for their tests.
std::string quotedPrintable(std::string_view text);
std::string encodeWord(std::string_view text);  // RFC 2047 Q words when anything is above U+007F
std::string contentDisposition(std::string_view filename);
std::string dateHeader(zeit::Zeitpunkt t);  // local zone
std::string base64(std::string_view daten);  // standard alphabet with padding, one line
}  // namespace detail

}  // namespace zelto::mailer
