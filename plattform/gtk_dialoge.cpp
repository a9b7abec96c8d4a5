#include "plattform/gtk_dialoge.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <mutex>

namespace zelto::plattform {

namespace {

// One dialog asked for by a waiting caller.
struct Anfrage {
  std::promise<std::vector<std::string>> versprechen;
  bool erledigt = false;                  // guarded by Zustand::m
  GtkFileChooserNative* dialog = nullptr;  // only on the window's thread
};

}  // namespace

struct GtkDialoge::Zustand {
  std::function<bool(std::function<void()>)> posten;
  std::function<GtkWindow*()> eltern;
  std::mutex m;
  bool geschlossen = false;
  std::vector<std::shared_ptr<Anfrage>> offen;

  // Answers the caller once; later answers (a response after the window went)
  // are ignored.
  void Erledigen(const std::shared_ptr<Anfrage>& a, std::vector<std::string> pfade) {
    std::lock_guard<std::mutex> l(m);
    if (a->erledigt) return;
    a->erledigt = true;
    offen.erase(std::remove(offen.begin(), offen.end(), a), offen.end());
    a->versprechen.set_value(std::move(pfade));
  }
};

std::string MusterOhneFall(const std::string& muster) {
  std::string aus;
  for (unsigned char c : muster) {
    if (std::isalpha(c)) {
      aus += '[';
      aus += static_cast<char>(std::tolower(c));
      aus += static_cast<char>(std::toupper(c));
      aus += ']';
    } else {
      aus += static_cast<char>(c);
    }
  }
  return aus;
}

GtkDialoge::GtkDialoge(std::function<bool(std::function<void()>)> posten, std::function<GtkWindow*()> eltern)
    : z_(std::make_shared<Zustand>()) {
  z_->posten = std::move(posten);
  z_->eltern = std::move(eltern);
}

GtkDialoge::~GtkDialoge() { Schliessen(); }

void GtkDialoge::Schliessen() {
  std::vector<std::shared_ptr<Anfrage>> offen;
  {
    std::lock_guard<std::mutex> l(z_->m);
    z_->geschlossen = true;
    offen = z_->offen;
  }
  bool hauptfaden = g_main_context_is_owner(g_main_context_default());
  for (auto& a : offen) {
    // Destroying lets go of the dialog's window, so that the program can end.
    if (hauptfaden && a->dialog) gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(a->dialog));
    z_->Erledigen(a, {});
  }
}

namespace {

struct Antwortdaten {
  std::shared_ptr<GtkDialoge::Zustand> z;
  std::shared_ptr<Anfrage> a;
  bool mehrere = false;
};

gboolean dialogFreigeben(gpointer dialog) {
  g_object_unref(dialog);
  return G_SOURCE_REMOVE;
}

void beiAntwort(GtkNativeDialog* dialog, gint antwort, gpointer roh) {
  auto* d = static_cast<Antwortdaten*>(roh);
  std::vector<std::string> pfade;
  if (antwort == GTK_RESPONSE_ACCEPT) {
    GSList* liste = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* e = liste; e; e = e->next) {
      pfade.emplace_back(static_cast<char*>(e->data));
      g_free(e->data);
    }
    g_slist_free(liste);
    if (!d->mehrere && pfade.size() > 1) pfade.resize(1);
  }
  d->z->Erledigen(d->a, std::move(pfade));
  d->a->dialog = nullptr;
  // Not inside its own signal: the dialog goes once the handler has returned.
  g_idle_add(dialogFreigeben, dialog);
}

void antwortdatenFreigeben(gpointer roh, GClosure*) { delete static_cast<Antwortdaten*>(roh); }

std::string startordner(const std::string& start) {
  if (!start.empty()) return start;
  const char* dokumente = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (dokumente && g_file_test(dokumente, G_FILE_TEST_IS_DIR)) return dokumente;
  return g_get_home_dir();
}

// On the window's thread.
void dialogOeffnen(const std::shared_ptr<GtkDialoge::Zustand>& z, const std::shared_ptr<Anfrage>& a,
                   const GtkDialoge::Auftrag& auftrag) {
  {
    std::lock_guard<std::mutex> l(z->m);
    if (z->geschlossen || a->erledigt) return;
  }
  using Art = GtkDialoge::Art;
  GtkFileChooserAction aktion = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* knopf = "_Öffnen";
  if (auftrag.art == Art::Ordner) {
    aktion = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    knopf = "_Auswählen";
  } else if (auftrag.art == Art::Speichern) {
    aktion = GTK_FILE_CHOOSER_ACTION_SAVE;
    knopf = "_Speichern";
  }
  GtkWindow* eltern = z->eltern ? z->eltern() : nullptr;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(auftrag.titel.c_str(), eltern, aktion, knopf, "_Abbrechen");
  GtkFileChooser* waehler = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(waehler, TRUE);
  gtk_file_chooser_set_select_multiple(waehler, auftrag.art == Art::Mehrere);
  if (auftrag.art == Art::Speichern) gtk_file_chooser_set_do_overwrite_confirmation(waehler, TRUE);
  for (const auto& f : auftrag.filter) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& m : f.muster) gtk_file_filter_add_pattern(filter, MusterOhneFall(m).c_str());
    gtk_file_chooser_add_filter(waehler, filter);  // takes the floating reference
  }
  // Without a folder of its own the dialog starts in the user's documents
  // (else the home folder), never in GTK's list of recent files: that list
  // has no path bar, and a path typed there (the location field opens on
  // "/" or "~") goes to a field that is not on the screen, so that every
  // further key lands on a widget without a window.
  gtk_file_chooser_set_current_folder(waehler, startordner(auftrag.start).c_str());
  if (auftrag.art == Art::Speichern && !auftrag.vorschlag.empty())
    gtk_file_chooser_set_current_name(waehler, auftrag.vorschlag.c_str());
  a->dialog = dialog;
  auto* daten = new Antwortdaten{z, a, auftrag.art == Art::Mehrere};
  g_signal_connect_data(dialog, "response", G_CALLBACK(beiAntwort), daten, antwortdatenFreigeben,
                        static_cast<GConnectFlags>(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

std::vector<std::string> GtkDialoge::zeigen(Auftrag auftrag) {
  // Waiting on the window's own thread would wait for ever.
  if (g_main_context_is_owner(g_main_context_default())) return {};
  auto a = std::make_shared<Anfrage>();
  auto zukunft = a->versprechen.get_future();
  {
    std::lock_guard<std::mutex> l(z_->m);
    if (z_->geschlossen) return {};
    z_->offen.push_back(a);
  }
  auto z = z_;
  bool gepostet = z_->posten && z_->posten([z, a, auftrag = std::move(auftrag)] { dialogOeffnen(z, a, auftrag); });
  if (!gepostet) z_->Erledigen(a, {});
  return zukunft.get();
}

Ergebnis<std::string> GtkDialoge::DateiOeffnen(const std::string& titel, const std::vector<DateiFilter>& filter) {
  return DateiOeffnenIn(titel, "", filter);
}

Ergebnis<std::string> GtkDialoge::DateiOeffnenIn(const std::string& titel, const std::string& start,
                                                 const std::vector<DateiFilter>& filter) {
  auto p = zeigen({Art::Oeffnen, titel, start, "", filter});
  return p.empty() ? std::string() : p.front();
}

Ergebnis<std::vector<std::string>> GtkDialoge::DateienOeffnen(const std::string& titel,
                                                               const std::vector<DateiFilter>& filter) {
  return zeigen({Art::Mehrere, titel, "", "", filter});
}

Ergebnis<std::string> GtkDialoge::OrdnerWaehlen(const std::string& titel, const std::string& start) {
  auto p = zeigen({Art::Ordner, titel, start, "", {}});
  return p.empty() ? std::string() : p.front();
}

Ergebnis<std::string> GtkDialoge::SpeichernUnter(const std::string& titel, const std::string& start,
                                                 const std::string& vorschlag, const std::vector<DateiFilter>& filter) {
  auto p = zeigen({Art::Speichern, titel, start, vorschlag, filter});
  return p.empty() ? std::string() : p.front();
}

}  // namespace zelto::plattform
