/*
 * Shows a GTK window whose WebKit view gets its pages, files and call results from this same
 * process, through its own URI scheme and a script message channel. Ausfuehren owns the run: the
 * activation builds the window, an idle step then calls the start hook and loads the page, and
 * after the main loop the dialogs, the worker pool and the end hook follow in that order. The
 * thread in that loop handles GTK and WebKit objects; asset reads, page calls and the drop and
 * address hooks run on pool workers. Results and events come back to the loop as posted functions,
 * which hold the shared state alive and check that the window still exists.
 */
#include "plattform/fenster.h"

#include <cairo.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <iostream>
#include <mutex>

#include "internal/basis/format.h"
#include "plattform/aufruf.h"
#include "plattform/gtk_dialoge.h"
#include "plattform/http.h"

namespace zelto::plattform {

namespace {

constexpr const char* kSchema = "zelto";
constexpr std::string_view kUrsprung = "zelto://app/";
// The signal name in Bauen repeats this text after its "::", so both must change together or the
// page's calls reach no handler.
constexpr const char* kNachrichtenkanal = "zelto";

// One piece of work for the window's thread.
gboolean ausfuehrenAufHauptfaden(gpointer roh) {
  (*static_cast<std::function<void()>*>(roh))();
  // The source runs once. GLib then calls arbeitFreigeben, which deletes the function together
  // with the references it captured.
  return G_SOURCE_REMOVE;
}
void arbeitFreigeben(gpointer roh) { delete static_cast<std::function<void()>*>(roh); }

// Tested on the path while it is still percent-encoded. Both prefixes end in a slash, so
// "/ausgabe" alone is looked up among the embedded files.
bool istAsset(std::string_view pfad) { return pfad.starts_with("/original/") || pfad.starts_with("/ausgabe/"); }

std::string_view schemaVon(std::string_view uri) {
  auto doppel = uri.find(':');
  return doppel == std::string_view::npos ? std::string_view() : uri.substr(0, doppel);
}

}  // namespace

// Signal handlers receive this object as a raw pointer, so it must outlive the widgets. Work that
// leaves the current call takes a strong reference from `selbst` instead.
struct Fenster::Innen {
  Innen(Gebunden& g, Ereignisse& e, AssetQuelle a, const eingebettet::Dateien& d, FensterOptionen o, FensterHaken h)
      : gebunden(g), ereignisse(e), assets(std::move(a)), dateien(d), opt(std::move(o)), haken(std::move(h)),
        pool(opt.arbeiterMax) {}

  Gebunden& gebunden;
  Ereignisse& ereignisse;
  AssetQuelle assets;
  const eingebettet::Dateien& dateien;
  FensterOptionen opt;
  FensterHaken haken;
  // Must stay declared after `opt`: members are built in declaration order, and the constructor
  // reads the worker limit from `opt` once the argument has been moved into it.
  Arbeiterpool pool;
  // Large calls side by side share one bound, as the bridge's bodies do.
  Speicherrahmen rahmen{std::size_t{384} << 20, std::size_t{256} << 20, std::chrono::seconds(30)};
  std::unique_ptr<GtkDialoge> dialoge;
  // Weak, since a strong reference to itself would keep the object alive for ever. It is set just
  // after construction, so it cannot be locked inside the constructor.
  std::weak_ptr<Innen> selbst;

  // Only on the window's thread.
  GtkApplication* anwendung = nullptr;
  // This and `ansicht` are null before Bauen and again after Weg. Posted functions use that to
  // tell whether there is still a window to work on.
  GtkWidget* fenster = nullptr;
  WebKitWebView* ansicht = nullptr;
  int abo = 0;
  // `abo` means something only while this is true; it also keeps Weg from unsubscribing twice.
  bool abonniert = false;
  // The state of one drag. The list of addresses can come before the drop, and then waits in
  // `ablageUris`, or after it, and then `ablageWartet` says that the drop is already due.
  GdkDragContext* ablageKontext = nullptr;
  std::vector<std::string> ablageUris;
  bool ablageWartet = false;
  // Events that arrive while the page loads wait for it (an import of the
  // watched folder at start, say); the page subscribes before it has loaded.
  bool seiteBereit = false;
  std::vector<std::string> wartendeEreignisse;

  // Guards `titel` alone, so that Titel can be called from any thread. The members above it have
  // no lock and rely on staying on the window's thread.
  mutable std::mutex m;
  std::string titel;

  // Runs `f` on the window's thread, always later from its loop: never
  // inline, so that a worker can never end up calling GTK itself (as
  // g_main_context_invoke would while it can acquire the context). The
  // function must check that what it touches still exists.
  bool Posten(std::function<void()> f) {
    // Adding a source to the default context is allowed from any thread. At this priority it runs
    // ahead of the low-priority step that Bauen queues for Laden.
    g_idle_add_full(G_PRIORITY_DEFAULT, ausfuehrenAufHauptfaden, new std::function<void()>(std::move(f)),
                    arbeitFreigeben);
    // True means queued, not done: with no loop running, the function just waits.
    return true;
  }

  // The lock covers only the copy. GTK is called without it, because signals raised by the title
  // change could lead to code that asks for Titel and would block on the same mutex.
  void TitelSetzen(const std::string& t) {
    {
      std::lock_guard<std::mutex> l(m);
      titel = t;
    }
    if (fenster) gtk_window_set_title(GTK_WINDOW(fenster), t.c_str());
  }

  // The drag whose data is kept; held, so that a later drag cannot reuse
  // its address and be taken for it.
  void AblageMerken(GdkDragContext* kontext) {
    // Data can arrive several times during one drag. Starting over for the same context would wipe
    // its list and the waiting flag, and could release the last reference before a new one is
    // taken.
    if (ablageKontext == kontext) return;
    AblageVergessen();
    ablageKontext = GDK_DRAG_CONTEXT(g_object_ref(kontext));
  }
  void AblageVergessen() {
    if (ablageKontext) g_object_unref(ablageKontext);
    ablageKontext = nullptr;
    ablageUris.clear();
    ablageWartet = false;
  }

  // The hook runs on a worker and so must not touch GTK. A drop from which no path can be taken
  // ends here without calling it.
  void Abgelegt(std::vector<std::string> uris) {
    auto pfade = PfadeAusUris(uris);
    if (pfade.empty() || !haken.abgelegt) return;
    auto s = selbst.lock();
    pool.Einreihen([s, pfade = std::move(pfade)] { s->haken.abgelegt(pfade); });
  }

  void EreignisZeigen(const std::string& skript) {
    // A script posted before the window went away can still arrive after Weg; it is dropped here.
    if (!ansicht) return;
    if (!seiteBereit) {
      wartendeEreignisse.push_back(skript);
      return;
    }
    webkit_web_view_evaluate_javascript(ansicht, skript.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void Bauen();
  void Laden();
  void Weg();
};

// ------------------------------------------------------------ serving files

namespace {

// Gets the string object, not the address of its characters: the GBytes only points into the
// string, which must live exactly as long as the bytes do.
void bytesFreigeben(gpointer roh) { delete static_cast<std::string*>(roh); }

// Carries either `daten` or `datei`. There is no destructor and a copy would share the single
// reference in `daten`, so an answer is moved along and given to antworten, which releases it.
struct Antwort {
  int status = 200;
  std::string typ;
  GBytes* daten = nullptr;  // owned
  std::map<std::string, std::string> kopf;
  // Instead of `daten`: a file streamed from the disk.
  std::shared_ptr<const AssetDatei> datei;
};

// A byte range of a file, read with pread (the descriptor's position stays).
GBytes* dateiStueck(const AssetDatei& d, std::size_t von, std::size_t laenge) {
  auto* s = new std::string(laenge, '\0');
  std::size_t gelesen = 0;
  while (gelesen < laenge) {
    ssize_t n = ::pread(d.fd, s->data() + gelesen, laenge - gelesen, static_cast<off_t>(von + gelesen));
    // A signal can interrupt the read before any byte has come; the same position is then tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file and a negative value an error. Either ends the loop, and the
    // bytes read so far are kept.
    if (n <= 0) break;
    gelesen += static_cast<std::size_t>(n);
  }
  // Cuts off the zeros the buffer was filled with, so that unread space is not sent as content.
  // The bytes point into `s` from the next line on, so it must not change afterwards.
  s->resize(gelesen);
  return g_bytes_new_with_free_func(s->data(), s->size(), bytesFreigeben, s);
}

// Answers a scheme request; takes the bytes. A single byte range is honoured
// for complete (200) answers, as the bridge does. A whole file goes to the
// page as a stream over its own descriptor, never whole in memory.
void antworten(WebKitURISchemeRequest* anfrage, Antwort a, bool nurKopf) {
  GInputStream* dateiStrom = nullptr;
  gsize gesamt = a.datei ? a.datei->groesse : g_bytes_get_size(a.daten);
  if (a.datei) {
    // The stream closes its descriptor when it is freed, while `datei` goes on owning the other
    // one; hence a duplicate. The close-on-exec variant keeps it out of child processes.
    int eigen = ::fcntl(a.datei->fd, F_DUPFD_CLOEXEC, 0);
    // A duplicate shares its read position with the original, so it is set back to the start
    // before streaming. A HEAD request needs no stream.
    if (a.status == 200 && !nurKopf && eigen >= 0 && ::lseek(eigen, 0, SEEK_SET) == 0) {
      dateiStrom = g_unix_input_stream_new(eigen, TRUE);
    } else if (eigen >= 0) {
      ::close(eigen);
    }
    // An empty placeholder, so that the size reads and releases further down never meet a null
    // `daten`.
    a.daten = g_bytes_new(nullptr, 0);
  }
  if (a.status == 200) {
    SoupMessageHeaders* anfrageKopf = webkit_uri_scheme_request_get_http_headers(anfrage);
    const char* bereich = anfrageKopf ? soup_message_headers_get_one(anfrageKopf, "Range") : nullptr;
    a.kopf["Accept-Ranges"] = "bytes";
    if (bereich) {
      auto b = http::BereichLesen(bereich, gesamt);
      if (b.art == http::Bereich::Art::Teil) {
        // Both ends of the range are inclusive, hence the + 1: for bytes 100 to 199 of a 1000-byte
        // file `von` is 100, `bis` is 199, 100 bytes are read and the header says "bytes
        // 100-199/1000".
        GBytes* teil = a.datei ? dateiStueck(*a.datei, b.von, b.bis - b.von + 1)
                               : g_bytes_new_from_bytes(a.daten, b.von, b.bis - b.von + 1);
        // The body now comes from memory. Clearing the stream closes the duplicate descriptor, and
        // the null pointer makes the code below choose `daten`.
        if (dateiStrom) g_clear_object(&dateiStrom);
        g_bytes_unref(a.daten);
        a.daten = teil;
        a.status = 206;
        a.kopf["Content-Range"] = Format("bytes %d-%d/%d", b.von, b.bis, gesamt);
      } else if (b.art == http::Bereich::Art::Unerfuellbar) {
        if (dateiStrom) g_clear_object(&dateiStrom);
        g_bytes_unref(a.daten);
        a.daten = g_bytes_new(nullptr, 0);
        a.status = 416;
        a.typ = "text/plain; charset=utf-8";
        a.kopf["Content-Range"] = Format("bytes */%d", gesamt);
      }
    }
  }
  gsize laenge = dateiStrom ? gesamt : g_bytes_get_size(a.daten);
  // No stream was opened for HEAD and the placeholder is empty, so the size comes from the file: a
  // HEAD for 5000 bytes reports 5000 with no body. After a range, the length of the part stands.
  if (a.datei && nurKopf && a.status == 200) laenge = gesamt;
  if (nurKopf) {
    g_bytes_unref(a.daten);
    a.daten = g_bytes_new(nullptr, 0);
  }
  GInputStream* strom = dateiStrom ? dateiStrom : g_memory_input_stream_new_from_bytes(a.daten);
  // The stream length must fit the body really sent, so it is 0 for HEAD; the length a GET would
  // have is stated only in the header below.
  WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(strom, nurKopf ? 0 : static_cast<gint64>(laenge));
  std::string grund(http::StatusText(a.status));
  webkit_uri_scheme_response_set_status(r, static_cast<guint>(a.status), grund.c_str());
  webkit_uri_scheme_response_set_content_type(r, a.typ.c_str());
  SoupMessageHeaders* kopf = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(kopf, "Content-Type", a.typ.c_str());
  soup_message_headers_append(kopf, "Cache-Control", "no-store");
  soup_message_headers_append(kopf, "X-Content-Type-Options", "nosniff");
  if (nurKopf) soup_message_headers_append(kopf, "Content-Length", std::to_string(laenge).c_str());
  for (const auto& [n, w] : a.kopf) {
    // The headers set above win over those of the asset source. A name or value holding a line
    // break is left out, since it could split into further header lines.
    if (http::GleichOhneFall(n, "Content-Type") || http::GleichOhneFall(n, "Cache-Control") ||
        http::GleichOhneFall(n, "X-Content-Type-Options") || http::GleichOhneFall(n, "Content-Length") ||
        n.find_first_of("\r\n") != std::string::npos || w.find_first_of("\r\n") != std::string::npos)
      continue;
    soup_message_headers_replace(kopf, n.c_str(), w.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(r, kopf);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(anfrage, r);
  g_object_unref(r);
  g_object_unref(strom);
  g_bytes_unref(a.daten);
}

Antwort textAntwort(int status, std::string text) {
  Antwort a;
  a.status = status;
  a.typ = "text/plain; charset=utf-8";
  auto* s = new std::string(std::move(text));
  a.daten = g_bytes_new_with_free_func(s->data(), s->size(), bytesFreigeben, s);
  return a;
}

// Runs on the window's thread. Archive paths go to a worker and are answered later; everything
// else is looked up in the embedded files and answered before this returns.
void beiAnfrage(WebKitURISchemeRequest* anfrage, gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  std::string methode = "GET";
  if (const char* m = webkit_uri_scheme_request_get_http_method(anfrage)) methode = m;
  bool nurKopf = methode == "HEAD";
  // The path keeps its percent escapes: the asset source receives them as they came, and embedded
  // names are decoded once, further down.
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(anfrage), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri || g_strcmp0(g_uri_get_host(uri), "app") != 0) {
    if (uri) g_uri_unref(uri);
    return antworten(anfrage, textAntwort(404, "404 page not found\n"), nurKopf);
  }
  std::string pfad = g_uri_get_path(uri) ? g_uri_get_path(uri) : "/";
  std::string abfrage = g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
  g_uri_unref(uri);
  if (pfad.empty()) pfad = "/";

  if (istAsset(pfad)) {
    // Archived files are read on a worker thread; the answer goes back to
    // the window's thread.
    auto s = i->selbst.lock();
    std::string ziel = abfrage.empty() ? pfad : pfad + "?" + abfrage;
    // WebKit lends the request only for this call. The reference is given back after the answer,
    // in the posted function or in the refusal below.
    g_object_ref(anfrage);
    bool angenommen = s->pool.Einreihen([s, anfrage, methode, ziel, nurKopf] {
      AssetAntwort a;
      if (s->assets) {
        // An exception becomes a 500 answer, so that the page's request still ends and the worker
        // goes on.
        try {
          a = s->assets(methode, ziel);
        } catch (const std::exception& e) {
          a = AssetAntwort{500, "text/plain; charset=utf-8", Format("Interner Fehler: %s\n", e.what()), {}, nullptr};
        }
      }
      s->Posten([anfrage, a = std::move(a), nurKopf]() mutable {
        Antwort r;
        // Statuses outside 200 to 599 are not passed on: 0 or 101 from the source turns into 500.
        r.status = (a.status >= 200 && a.status <= 599) ? a.status : 500;
        r.typ = a.medientyp.empty() ? "application/octet-stream" : a.medientyp;
        if (a.datei) {
          r.datei = std::move(a.datei);
        } else {
          auto* inhalt = new std::string(std::move(a.inhalt));
          r.daten = g_bytes_new_with_free_func(inhalt->data(), inhalt->size(), bytesFreigeben, inhalt);
        }
        r.kopf = std::move(a.kopf);
        antworten(anfrage, std::move(r), nurKopf);
        g_object_unref(anfrage);
      });
    });
    // A refused task never runs, so neither the answer nor the release inside it would happen;
    // both are done here.
    if (!angenommen) {
      antworten(anfrage, textAntwort(503, "Zelto wird beendet.\n"), nurKopf);
      g_object_unref(anfrage);
    }
    return;
  }

  if (methode != "GET" && !nurKopf) return antworten(anfrage, textAntwort(405, "Nur GET und HEAD sind erlaubt.\n"), false);
  auto name = http::ProzentDekodieren(pfad);
  if (!name) return antworten(anfrage, textAntwort(400, "Pfad unlesbar.\n"), nurKopf);
  // The keys have no leading slash, and a folder stands for its index page: "/" becomes
  // "index.html", "/hilfe/" becomes "hilfe/index.html". Only an exact key matches, and the disk is
  // not touched.
  std::string datei = name->substr(1);
  if (datei.empty() || datei.back() == '/') datei += "index.html";
  auto it = i->dateien.find(datei);
  if (it == i->dateien.end()) return antworten(anfrage, textAntwort(404, "404 page not found\n"), nurKopf);
  Antwort a;
  a.typ = std::string(http::Medientyp(datei));
  // The embedded files live as long as the program: no copy.
  a.daten = g_bytes_new_static(it->second.data(), it->second.size());
  antworten(anfrage, std::move(a), nurKopf);
}

// ------------------------------------------------------------ calls and events

gboolean beiRuf(WebKitUserContentManager*, JSCValue* wert, WebKitScriptMessageReply* antwort, gpointer roh) {
  // A call from the page: the text is copied here, answered on a worker and returned as a string
  // from the window's thread. A value that is no string goes on as an empty message.
  auto s = static_cast<Fenster::Innen*>(roh)->selbst.lock();
  std::string nachricht;
  if (jsc_value_is_string(wert)) {
    char* t = jsc_value_to_string(wert);
    nachricht = t ? t : "";
    g_free(t);
  }
  JSCContext* kontext = jsc_value_get_context(wert);
  // The context and the reply are borrowed from the signal. Both are held until the page has its
  // answer, since the worker may finish long after this handler has returned.
  g_object_ref(kontext);
  webkit_script_message_reply_ref(antwort);
  bool angenommen = s->pool.Einreihen([s, nachricht = std::move(nachricht), kontext, antwort] {
    std::string ergebnis = AufrufBeantworten(s->gebunden, nachricht, &s->rahmen);
    // Script values belong to the view's context, so the result is turned into one only back on
    // the window's thread.
    s->Posten([kontext, antwort, ergebnis] {
      JSCValue* v = jsc_value_new_string(kontext, ergebnis.c_str());
      webkit_script_message_reply_return_value(antwort, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(antwort);
      g_object_unref(kontext);
    });
  });
  // The error settles the page's promise, which would otherwise stay open, and the two references
  // are dropped because the task that would do it never runs.
  if (!angenommen) {
    webkit_script_message_reply_return_error_message(antwort, "Zelto wird beendet.");
    webkit_script_message_reply_unref(antwort);
    g_object_unref(kontext);
  }
  // TRUE tells WebKit that the message is handled; the reply itself may follow later.
  return TRUE;
}

// ------------------------------------------------------------ the web view

gboolean beiEntscheidung(WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType typ,
                         gpointer roh) {
  // Response decisions are a different type, for which the cast below would be wrong; FALSE leaves
  // them to WebKit.
  if (typ == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* i = static_cast<Fenster::Innen*>(roh);
  WebKitNavigationAction* aktion =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung));
  WebKitURIRequest* anfrage = webkit_navigation_action_get_request(aktion);
  std::string uri = webkit_uri_request_get_uri(anfrage) ? webkit_uri_request_get_uri(anfrage) : "";
  std::string_view schema = schemaVon(uri);
  bool eigen = uri.starts_with(kUrsprung) || schema == "about" || schema == "blob";
  if (typ == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && eigen) {
    webkit_policy_decision_use(entscheidung);
    return TRUE;
  }
  // Nothing from outside ever opens inside the window (a dropped file, a
  // link): web and mail addresses go to the desktop, the rest nowhere.
  if ((http::GleichOhneFall(schema, "https") || http::GleichOhneFall(schema, "http") ||
       http::GleichOhneFall(schema, "mailto")) &&
      i->haken.adresseOeffnen) {
    auto s = i->selbst.lock();
    // The hook runs on a worker with its own copy of the address, so a slow desktop launcher does
    // not hold up the window.
    s->pool.Einreihen([s, uri] { s->haken.adresseOeffnen(uri); });
  }
  webkit_policy_decision_ignore(entscheidung);
  return TRUE;
}

void beiTitel(WebKitWebView* ansicht, GParamSpec*, gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  const char* t = webkit_web_view_get_title(ansicht);
  // A page without a title, or with an empty one, shows the configured title again.
  i->TitelSetzen(t && *t ? t : i->opt.titel);
}

void beiLadestand(WebKitWebView* ansicht, WebKitLoadEvent stand, gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  if (stand == WEBKIT_LOAD_STARTED) {
    // Applies to each new load, reloads included: events are held back from here until the new
    // page has finished, then delivered in the order they came.
    i->seiteBereit = false;
  } else if (stand == WEBKIT_LOAD_FINISHED) {
    i->seiteBereit = true;
    auto wartend = std::move(i->wartendeEreignisse);
    i->wartendeEreignisse.clear();
    for (const auto& skript : wartend)
      webkit_web_view_evaluate_javascript(ansicht, skript.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

gboolean beiAbsturz(WebKitWebView* ansicht, WebKitWebProcessTerminationReason grund, gpointer) {
  // A process that was ended on request is not brought back, only one that crashed or grew too
  // large. The reload passes through beiLadestand, so events wait for the new page.
  if (grund == WEBKIT_WEB_PROCESS_CRASHED || grund == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
    std::cerr << "Fenster: Die Anzeige ist abgestürzt und wird neu geladen." << std::endl;
    webkit_web_view_reload(ansicht);
  }
  return FALSE;
}

gboolean beiLadefehler(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* fehler, gpointer) {
  // A cancelled load, or one that beiEntscheidung stopped, is an ordinary outcome and is not
  // logged.
  if (fehler && !g_error_matches(fehler, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
      !g_error_matches(fehler, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    std::cerr << Format("Fenster: %s konnte nicht geladen werden: %s", uri ? uri : "", fehler->message) << std::endl;
  return FALSE;
}

// File drop. WebKit asks for the dragged data while the pointer moves, and
// the page sees dragenter/dragleave/drop for its overlay (its drop handler
// prevents the default). These handlers run before WebKit's own: they keep
// the "text/uri-list" of the drag and hand its local paths to the drop hook
// when the drop happens.
void beiAblagedaten(GtkWidget*, GdkDragContext* kontext, gint, gint, GtkSelectionData* daten, guint, guint,
                    gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  // A negative length means that the drag source delivered nothing.
  if (!daten || gtk_selection_data_get_length(daten) < 0) return;
  gchar* ziel = gdk_atom_name(gtk_selection_data_get_target(daten));
  bool istListe = g_strcmp0(ziel, "text/uri-list") == 0;
  g_free(ziel);
  if (!istListe) return;
  std::vector<std::string> uris;
  if (gchar** liste = gtk_selection_data_get_uris(daten)) {
    for (gchar** u = liste; *u; ++u) uris.emplace_back(*u);
    g_strfreev(liste);
  }
  // The drop has already happened and was waiting for this list. The flag is cleared before
  // delivery, so a second list for the same drop is merely stored and not handed over twice.
  if (i->ablageWartet && i->ablageKontext == kontext) {
    i->AblageVergessen();
    i->Abgelegt(std::move(uris));
    return;
  }
  i->AblageMerken(kontext);
  i->ablageUris = std::move(uris);
}

gboolean beiAblage(GtkWidget* w, GdkDragContext* kontext, gint, gint, guint zeit, gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  if (i->ablageKontext == kontext && !i->ablageUris.empty()) {
    // Taken out first, because AblageVergessen empties the list.
    auto uris = std::move(i->ablageUris);
    i->AblageVergessen();
    i->Abgelegt(std::move(uris));
  } else {
    // The drop came before its data. The list is requested here, and beiAblagedaten finishes the
    // drop when it arrives.
    i->AblageMerken(kontext);
    i->ablageWartet = true;
    gtk_drag_get_data(w, kontext, gdk_atom_intern_static_string("text/uri-list"), zeit);
  }
  return FALSE;  // WebKit goes on: the page gets its drop event
}

// ------------------------------------------------------------ the window

gboolean beiSchliessen(GtkWidget*, GdkEvent*, gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  // TRUE keeps the window open, so the hook vetoes the close by returning true. It runs on the
  // window's thread, which stands still meanwhile.
  return i->haken.vorDemSchliessen && i->haken.vorDemSchliessen() ? TRUE : FALSE;
}

void beiZerstoert(GtkWidget*, gpointer roh) { static_cast<Fenster::Innen*>(roh)->Weg(); }

gboolean beimSignal(gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  // GLib calls this from the main loop, not inside the signal itself, so GTK and the hook may be
  // used freely. The fallback destroys the window instead of closing it, so vorDemSchliessen is
  // not asked.
  if (i->haken.signal) i->haken.signal();
  else if (i->fenster) gtk_widget_destroy(i->fenster);
  // The source must survive: Ausfuehren removes all three by their numbers after the loop.
  return G_SOURCE_CONTINUE;
}

// Called for the program's own start and again whenever a second start passes its activation on;
// an existing window tells the two apart.
void beiAktivierung(GApplication*, gpointer roh) {
  auto* i = static_cast<Fenster::Innen*>(roh);
  if (!i->fenster) {
    i->Bauen();
    return;
  }
  // A second start: bring the window to the front.
  gtk_window_deiconify(GTK_WINDOW(i->fenster));
  gtk_window_present(GTK_WINDOW(i->fenster));
  if (i->haken.zweiterStart) i->haken.zweiterStart();
}

}  // namespace

// Builds the view and the window and subscribes to events, but loads no page. The scheme and the
// message channel have to be in place before Laden requests the first address.
void Fenster::Innen::Bauen() {
  if (opt.dunkel)
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);

  // An ephemeral context writes no website data to disk, so what the page stores does not outlast
  // the program's run.
  WebKitWebContext* kontext = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(kontext, kSchema, beiAnfrage, this, nullptr);
  WebKitSecurityManager* sicherheit = webkit_web_context_get_security_manager(kontext);
  // Secure means that WebKit does not treat the scheme's content as insecure; the next line
  // permits cross-origin requests for it.
  webkit_security_manager_register_uri_scheme_as_secure(sicherheit, kSchema);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sicherheit, kSchema);

  WebKitUserContentManager* inhalte = webkit_user_content_manager_new();
  // Connected before the channel is registered, so that no message can arrive without a handler.
  g_signal_connect(inhalte, "script-message-with-reply-received::zelto", G_CALLBACK(beiRuf), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(inhalte, kNachrichtenkanal, nullptr);

  ansicht = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", kontext, "user-content-manager", inhalte, nullptr));
  // The view holds its own references to both objects.
  g_object_unref(inhalte);
  g_object_unref(kontext);
  WebKitSettings* e = webkit_web_view_get_settings(ansicht);
  webkit_settings_set_enable_developer_extras(e, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(e, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(e, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(e, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(e, FALSE);
  webkit_settings_set_enable_html5_local_storage(e, TRUE);  // the page's per-window storage
  webkit_settings_set_media_playback_requires_user_gesture(e, FALSE);
  // The pages are drawn without the GL compositor. Where GL is done in
  // software (a virtual machine, a remote desktop, a virtual display) each
  // composited frame costs 150–300 ms, and every step that waits for a frame
  // (the document view's pages, the renderer's slices) waits that long; the
  // program's pages (forms, a PDF on a canvas, a short video) need nothing
  // the compositor adds.
  webkit_settings_set_hardware_acceleration_policy(e, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GdkRGBA farbe{opt.rot / 255.0, opt.gruen / 255.0, opt.blau / 255.0, opt.deckkraft / 255.0};
  webkit_web_view_set_background_color(ansicht, &farbe);

  g_signal_connect(ansicht, "decide-policy", G_CALLBACK(beiEntscheidung), this);
  g_signal_connect(ansicht, "notify::title", G_CALLBACK(beiTitel), this);
  g_signal_connect(ansicht, "load-changed", G_CALLBACK(beiLadestand), this);
  g_signal_connect(ansicht, "web-process-terminated", G_CALLBACK(beiAbsturz), this);
  g_signal_connect(ansicht, "load-failed", G_CALLBACK(beiLadefehler), this);
  g_signal_connect(ansicht, "drag-data-received", G_CALLBACK(beiAblagedaten), this);
  g_signal_connect(ansicht, "drag-drop", G_CALLBACK(beiAblage), this);

  fenster = gtk_application_window_new(anwendung);
  GtkWindow* w = GTK_WINDOW(fenster);
  gtk_window_set_title(w, opt.titel.c_str());
  {
    std::lock_guard<std::mutex> l(m);
    titel = opt.titel;
  }
  gtk_window_set_default_size(w, opt.breite, opt.hoehe);
  GdkGeometry geometrie{};
  geometrie.min_width = opt.minBreite;
  geometrie.min_height = opt.minHoehe;
  gtk_window_set_geometry_hints(w, nullptr, &geometrie, GDK_HINT_MIN_SIZE);
  GtkCssProvider* stil = gtk_css_provider_new();
  // CSS takes the colours as 0 to 255 but the opacity as 0 to 1, so only the latter is divided: 51
  // becomes 0.2.
  std::string css = Format("window { background-color: rgba(%d, %d, %d, %s); }", opt.rot, opt.gruen, opt.blau,
                           opt.deckkraft == 255 ? "1" : Format("%v", opt.deckkraft / 255.0));
  gtk_css_provider_load_from_data(stil, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(fenster), GTK_STYLE_PROVIDER(stil),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(stil);
  // The window takes over the view's initial reference, so destroying the window also ends the
  // view, and `ansicht` stays a borrowed pointer.
  gtk_container_add(GTK_CONTAINER(fenster), GTK_WIDGET(ansicht));
  g_signal_connect(fenster, "delete-event", G_CALLBACK(beiSchliessen), this);
  g_signal_connect(fenster, "destroy", G_CALLBACK(beiZerstoert), this);

  // Events reach the page through the window's thread.
  auto s = selbst.lock();
  // The subscription holds a strong reference, so this object stays alive until Weg unsubscribes.
  // The script is built on the thread that raised the event; only its evaluation is moved to the
  // window's thread.
  abo = ereignisse.Abonnieren([s](const std::string& name, const Json& daten) {
    std::string skript = EreignisSkript(name, daten);
    s->Posten([s, skript] { s->EreignisZeigen(skript); });
  });
  abonniert = true;

  if (opt.maximiert) gtk_window_maximize(w);
  gtk_widget_show_all(fenster);
  gtk_window_present(w);
  // The window paints first; the start hook (which opens the database) and
  // the page follow.
  g_idle_add_full(G_PRIORITY_LOW, ausfuehrenAufHauptfaden, new std::function<void()>([s] { s->Laden(); }),
                  arbeitFreigeben);
}

// Checks the view twice: the window may be gone before this idle step runs, and the start hook may
// itself lead to its closing. The hook comes first, so the page's first calls find its work done.
void Fenster::Innen::Laden() {
  if (!ansicht) return;
  if (haken.starten) haken.starten();
  if (!ansicht) return;
  std::string adresse = std::string(kUrsprung) + opt.startseite;
  webkit_web_view_load_uri(ansicht, adresse.c_str());
}

// Runs from the window's destroy signal, which GTK may raise more than once, so a repeat must do
// no harm. It frees no widgets, since GTK is doing that; it ends the subscription and clears the
// pointers.
void Fenster::Innen::Weg() {
  if (abonniert) {
    ereignisse.Abbestellen(abo);
    abonniert = false;
  }
  // Comes before `fenster` is cleared, because the dialogs look up their parent window through it.
  if (dialoge) dialoge->Schliessen();
  AblageVergessen();
  wartendeEreignisse.clear();
  ansicht = nullptr;
  fenster = nullptr;
}

// ------------------------------------------------------------ Fenster

bool AnzeigeVerfuegbar() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as missing. With neither display named, GTK is not
  // asked at all.
  if ((!x || !*x) && (!w || !*w)) return false;
  return gtk_init_check(nullptr, nullptr);
}

Fenster::Fenster(Gebunden& gebunden, Ereignisse& ereignisse, AssetQuelle assets, const eingebettet::Dateien& dateien,
                 FensterOptionen optionen, FensterHaken haken)
    : innen_(std::make_shared<Innen>(gebunden, ereignisse, std::move(assets), dateien, std::move(optionen),
                                     std::move(haken))) {
  // Possible only now: there is no shared owner to refer to while Innen is still being
  // constructed.
  innen_->selbst = innen_;
  // The dialogs belong to Innen, so a strong reference in their callbacks would form a cycle that
  // is never freed. Once Innen is gone, posting reports false and there is no parent window.
  std::weak_ptr<Innen> w = innen_;
  innen_->dialoge = std::make_unique<GtkDialoge>(
      [w](std::function<void()> f) {
        auto s = w.lock();
        return s && s->Posten(std::move(f));
      },
      [w]() -> GtkWindow* {
        auto s = w.lock();
        return s && s->fenster ? GTK_WINDOW(s->fenster) : nullptr;
      });
}

// Covers a window that never ran or failed to start. After a full run both calls have been made
// already, so they must bear being repeated.
Fenster::~Fenster() {
  innen_->dialoge->Schliessen();
  innen_->pool.Beenden();
}

// The calling thread becomes the window's thread and stays here until the window is gone. The
// result is true after a run of its own and false if another instance took over.
Ergebnis<bool> Fenster::Ausfuehren() {
  Innen& i = *innen_;
  if (!gtk_init_check(nullptr, nullptr))
    return Fehlschlag("Die grafische Oberfläche lässt sich nicht öffnen (kein Bildschirm gefunden).");

  std::string kennung;
  int flags = 0;
  if (!i.opt.einzelinstanz.empty()) {
    kennung = AnwendungsKennung(i.opt.einzelinstanz);
    // Without a session bus there is no lock to share; the window still opens.
    GError* f = nullptr;
    // Only a probe for the session bus; the connection is given back at once.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &f);
    if (bus) {
      g_object_unref(bus);
    } else {
      std::cerr << Format("Zelto: Ohne D-Bus-Sitzung gibt es keine Sperre gegen einen zweiten Start (%s).",
                          f ? f->message : "")
                << std::endl;
      if (f) g_error_free(f);
      // Without a bus no other instance can be found, so the application is marked as not unique,
      // as it is when no single instance was asked for.
      flags |= G_APPLICATION_NON_UNIQUE;
    }
  } else {
    flags |= G_APPLICATION_NON_UNIQUE;
  }
  i.anwendung = gtk_application_new(kennung.empty() ? nullptr : kennung.c_str(), static_cast<GApplicationFlags>(flags));
  g_signal_connect(i.anwendung, "activate", G_CALLBACK(beiAktivierung), &i);
  GError* f = nullptr;
  // Registering by hand, before running, is what lets the next step learn whether another instance
  // already exists.
  if (!g_application_register(G_APPLICATION(i.anwendung), nullptr, &f)) {
    Fehler fehler(Format("Das Programmfenster konnte nicht angemeldet werden: %s", f ? f->message : ""));
    if (f) g_error_free(f);
    g_object_unref(i.anwendung);
    i.anwendung = nullptr;
    return Fehlschlag(fehler);
  }
  if (g_application_get_is_remote(G_APPLICATION(i.anwendung))) {
    // Another instance holds the lock: running passes the activation on to
    // it (which raises its window) and returns.
    g_application_run(G_APPLICATION(i.anwendung), 0, nullptr);
    g_object_unref(i.anwendung);
    i.anwendung = nullptr;
    // Neither the start hook nor the end hook has run in this process.
    return false;
  }

  // Installed only for the instance that owns the window, and only while its loop runs: the
  // sources hold a raw pointer to `i`.
  guint signale[] = {g_unix_signal_add(SIGTERM, beimSignal, &i), g_unix_signal_add(SIGINT, beimSignal, &i),
                     g_unix_signal_add(SIGHUP, beimSignal, &i)};
  g_application_run(G_APPLICATION(i.anwendung), 0, nullptr);
  for (guint s : signale) g_source_remove(s);
  // Quitting the application can end the loop with the window still open. Destroying it triggers
  // Weg, which ends the event subscription.
  if (i.fenster) gtk_widget_destroy(i.fenster);
  // Give up the single-instance name at once: a new start must not find a
  // window that is already gone.
  g_object_unref(i.anwendung);
  i.anwendung = nullptr;
  i.dialoge->Schliessen();
  // The pool is shut down before the end hook, since worker tasks may use things which that hook
  // gives up.
  i.pool.Beenden();
  if (i.haken.beenden) i.haken.beenden();
  return true;
}

// Can be called from any thread and returns before anything has closed. The request raises the
// delete event, so vorDemSchliessen can still refuse; with no window the application quits
// instead.
void Fenster::Schliessen() {
  auto s = innen_;
  s->Posten([s] {
    if (s->fenster) gtk_window_close(GTK_WINDOW(s->fenster));
    else if (s->anwendung) g_application_quit(G_APPLICATION(s->anwendung));
  });
}

void Fenster::Beenden() {
  auto s = innen_;
  s->Posten([s] {
    // An open file dialog holds the input grab, and GTK ignores a close
    // request of the window behind it: the dialogs go first.
    s->dialoge->Schliessen();
    // Still a request and not a destroy, so vorDemSchliessen is asked here too.
    if (s->fenster) gtk_window_close(GTK_WINDOW(s->fenster));
    else if (s->anwendung) g_application_quit(G_APPLICATION(s->anwendung));
  });
}

// The reference is valid only as long as this Fenster.
plattform::Dialoge& Fenster::Dateidialoge() { return *innen_->dialoge; }

std::string Fenster::Titel() const {
  std::lock_guard<std::mutex> l(innen_->m);
  return innen_->titel;
}

Ergebnis<> Fenster::BildSpeichern(const std::string& pfad) {
  // On the window's own thread the wait below would block the very loop that has to deliver the
  // picture.
  if (g_main_context_is_owner(g_main_context_default()))
    return Fehlschlag("Ein Bild des Fensters kann nicht auf dessen eigenem Faden gewartet werden.");
  struct Auftrag {
    std::promise<Ergebnis<>> versprechen;
    std::string pfad;
  };
  // Shared, because the caller can give up while the snapshot is still pending; the late callback
  // then finds a valid promise and path.
  auto a = std::make_shared<Auftrag>();
  a->pfad = pfad;
  auto zukunft = a->versprechen.get_future();
  auto s = innen_;
  s->Posten([s, a] {
    if (!s->ansicht) {
      a->versprechen.set_value(Fehlschlag("Das Fenster ist nicht offen."));
      return;
    }
    // The C callback carries a single pointer, so a copy of the shared pointer goes on the heap.
    // The callback puts it into a unique_ptr, which frees it on each way out.
    auto* halter = new std::shared_ptr<Auftrag>(a);
    webkit_web_view_get_snapshot(
        s->ansicht, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* quelle, GAsyncResult* res, gpointer roh) {
          std::unique_ptr<std::shared_ptr<Auftrag>> h(static_cast<std::shared_ptr<Auftrag>*>(roh));
          GError* f = nullptr;
          cairo_surface_t* bild = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(quelle), res, &f);
          if (!bild) {
            (*h)->versprechen.set_value(Fehlschlag(Format("Bild des Fensters: %s", f ? f->message : "")));
            if (f) g_error_free(f);
            return;
          }
          cairo_status_t st = cairo_surface_write_to_png(bild, (*h)->pfad.c_str());
          cairo_surface_destroy(bild);
          if (st != CAIRO_STATUS_SUCCESS)
            (*h)->versprechen.set_value(Fehlschlag(Format("Bild des Fensters: %s", cairo_status_to_string(st))));
          else
            (*h)->versprechen.set_value({});
        },
        halter);
  });
  // The limit also covers a loop that is not running, where the posted work would never start.
  if (zukunft.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    return Fehlschlag("Bild des Fensters: keine Antwort.");
  return zukunft.get();
}

}  // namespace zelto::plattform
