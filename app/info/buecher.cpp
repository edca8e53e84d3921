/*
 * Turns a fixed table of books into the flat, parallel lists from which the books page is laid
 * out. Each table row yields a picture, a text and a button, in that order, plus one web link for
 * the button. The lists are built on the first request and kept for the rest of the run, so
 * callers share one read-only copy.
 */
#include "app/info/buecher.h"

#include "app/core/addresses.h"

namespace lv::app {

namespace {

struct Buch {
  // Image file name; the page places the blurb below the picture by the image's height.
  const char* cover;
  const char* blurb;
};

// Paragraphs are separated by an empty line.
const Buch kBuecher[] = {
    {"buch1.jpg",
     "Viele glauben, für Meditation brauche es ein Kloster, einen freien Nachmittag oder "
     "wenigstens ein ruhiges Zimmer. Dieses Buch zeigt, dass die Stille längst da ist: in der "
     "Warteschlange, an der roten Ampel, beim Abwasch.\n\n"
     "In kurzen Kapiteln beschreibt Jonas Lindquart kleine Übungen, die sich in jeden Tag "
     "fügen, ohne ihn umzukrempeln. Ein Atemzug vor dem Telefonat, ein bewusster Schritt auf "
     "der Treppe, eine Minute am Fenster.\n\n"
     "Ein freundliches Buch für alle, die wenig Zeit haben und trotzdem ruhiger werden "
     "möchten."},
    {"buch2.jpg",
     "Der Atem begleitet uns vom ersten bis zum letzten Augenblick, und doch bemerken wir "
     "ihn kaum. Wer lernt, ihn aufmerksam zu spüren, hat einen Halt, der immer mitkommt.\n\n"
     "Schritt für Schritt führt dieses Buch vom einfachen Zählen der Atemzüge zu einer "
     "offenen, gelassenen Aufmerksamkeit. Es erklärt, was zu tun ist, wenn die Gedanken "
     "wandern, und warum das kein Fehler ist.\n\n"
     "Mit Übungen für unruhige Nächte, für Prüfungen und für Momente, in denen alles zu "
     "viel wird.\n\n"
     "Für Einsteiger ebenso wie für alle, die ihre Praxis vertiefen wollen."},
    {"buch3.jpg",
     "Zehn Minuten am Tag: So wenig braucht es, um eine Gewohnheit zu beginnen, die das "
     "Leben spürbar verändern kann. Dieses Buch ist ein Begleiter für die ersten Wochen.\n\n"
     "Jedes Kapitel enthält eine kurze Anleitung, einen Gedanken für den Tag und eine Frage "
     "zum Nachspüren. Dazu kommen ehrliche Antworten auf die Zweifel, die fast jeder am "
     "Anfang hat: Mache ich das richtig? Bringt das überhaupt etwas?\n\n"
     "Ideal als Ergänzung zum Kurs in dieser App, aber auch ganz für sich zu lesen."},
    {"buch4.jpg",
     "Der Frühling bringt Aufbruch, der Sommer Fülle, der Herbst Abschied und der Winter "
     "Rückzug. Dieses Buch lädt ein, den Wechsel der Jahreszeiten als Übungsweg zu nutzen.\n\n"
     "Für jede Woche des Jahres gibt es eine Meditation, eine kleine Aufgabe für draußen und "
     "einen Text zum Innehalten. So entsteht Schritt für Schritt eine Praxis, die mit dem "
     "Leben mitgeht, statt gegen es anzukämpfen.\n\n"
     "Ein Buch zum Verschenken und zum Immer-wieder-Aufschlagen."},
};

// The page draws this label as it stands, without translating it.
const char* const kShopLabel = "Im Online-Shop ansehen";

Buecher build() {
  Buecher b;
  std::size_t k = 0;
  for (const Buch& buch : kBuecher) {
    // Both lists must grow by the same three places in the same order, since the page pairs them
    // by index: the second book fills places 3, 4 and 5 of each.
    b.element.insert(b.element.end(), {"bild", "text", "button"});
    b.inhalt.insert(b.inhalt.end(), {buch.cover, buch.blurb, kShopLabel});
    // Links pair with buttons by count, not by element index: the second book's button is element
    // 5, but its link is entry 1. The shop list needs at least as many addresses as there are
    // books, in the same order.
    b.button.push_back({"weblink", addresses::bookShops[k++]});
  }
  return b;
}

}  // namespace

const Buecher& buecher() {
  // The returned reference stays valid after the call, which the books page relies on because it
  // stores a reference, not a copy.
  static const Buecher data = build();
  return data;
}

}  // namespace lv::app
