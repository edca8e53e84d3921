/*
 * Keeps the app's texts in German, English and Spanish in one constant table and finds them by key
 * and language. Lookups by key go through find, which scans the table, and column, which picks the
 * language. translate gives the bare text, translateWith fills numbers and agreeing words into it,
 * and timeInWords builds on that to say a duration. imageDescription tries the names of the button
 * images first and then a row made for the picture. No call changes the table, so calls need no
 * order; translations() copies the rows into a map once and hands out the whole set.
 */
#include "app/core/translations.h"

#include <cctype>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

namespace lv::app {

namespace {

// A language's column of a row: English for any language but German and Spanish.
template <class T>
const T& column(const std::string& language, const T& de, const T& en, const T& es) {
  // The code is compared as exact text, so "de" or "de_AT" would end up at English. Callers need
  // one of the three codes that languageForPreference returns. A further language needs a line
  // here, a member in Texts and in Translation, and a column in each row of the table.
  if (language == "de_DE") return de;
  if (language == "es_ES") return es;
  // The result refers to one of the arguments and copies nothing, so it is valid only as long as
  // the object the caller passed in.
  return en;
}

// Rows fill these members by position: German, English, Spanish. All three have the same type, so
// swapping two members, or two texts in a row, still compiles and shows the wrong language. A text
// left out at the end of a row would be a null pointer, which cannot become a std::string in
// translate.
struct Texts {
  const char* de_DE;
  const char* en_US;
  const char* es_ES;
  // Gives back a pointer to a string literal of the table, which lives as long as the program, so
  // a caller may keep it without copying.
  const char* in(const std::string& language) const {
    return column(language, de_DE, en_US, es_ES);
  }
};

struct Entry {
  // Either the German text itself or a made-up name such as "hinweis-ungelesen", used mostly for
  // long texts and for patterns with placeholders. Callers spell the key out, so a changed key
  // must be changed at each call too. The German wording alone can be changed in the texts while
  // the key stays as it was.
  const char* key;
  Texts texts;
};

// Constant data: nothing of it is built when the app starts.
std::span<const Entry> entries() {
  // Blanks at the ends of keys and texts count. " Tag, " and " Stunde und " are pieces of a longer
  // sentence, and storeNoticeText puts the file's name directly behind "hinweis-beiseitegelegt",
  // so without its last blank the two would run together. A translation may use the placeholders
  // in its own order, repeat them or leave one out: "journal-gespeichert" uses %1 only in Spanish,
  // to choose between "Guardado" and "Guardados".
  static constexpr Entry table[] = {
      // The app's name in three lines over the start screen's photo.
      {"appbezeichnung1", {"Lu", "Lu", "Lu"}},
      {"appbezeichnung2", {"mi", "mi", "mi"}},
      {"appbezeichnung3", {"vara", "vara", "vara"}},
      {"Lumivara", {"Lumivara", "Lumivara", "Lumivara"}},

      // Start screen
      {"Einführung", {"Einführung & Info", "Introduction & Info", "Introducción & Info"}},
      {"Ich will meditieren!", {"Ich will meditieren!", "I want to meditate!", "¡Quiero meditar!"}},
      {"Optionen", {"Optionen", "Options", "Opciones"}},
      {"Bevor es losgeht...",
       {"Bevor es losgeht...", "Before you begin...", "Antes de empezar..."}},
      {"Gefällt dir diese App?",
       {"Gefällt dir diese App?", "Do you like this app?", "¿Te gusta esta aplicación?"}},
      {"weiter >", {"weiter >", "continue >", "continuar >"}},

      // The start screen's notice about the settings file (goes when tapped)
      {"hinweis-beiseitegelegt",
       {"Die Datei mit deinen Einstellungen war beschädigt, deshalb hat die App mit neuen "
        "Einstellungen begonnen. Die alte Datei findest du hier: ",
        "The file with your settings was damaged, so the app has started with fresh settings. "
        "You can find the old file here: ",
        "El archivo con tus ajustes estaba dañado, así que la aplicación ha empezado con ajustes "
        "nuevos. Encontrarás el archivo antiguo aquí: "}},
      {"hinweis-ungelesen",
       {"Deine Einstellungen können gerade nicht gelesen werden. Bis das gelingt, wird nichts "
        "gespeichert. Die App versucht es weiter.",
        "Your settings cannot be read right now. Nothing is saved until they can; the app keeps "
        "trying.",
        "Tus ajustes no se pueden leer ahora. No se guarda nada hasta que se puedan leer. La "
        "aplicación lo sigue intentando."}},
      // ... and about a session that was credited at this start, its app having ended first
      {"hinweis-unterbrochen",
       {"Deine letzte Meditation wurde unterbrochen. %1 %1[Minute wurde|Minuten wurden] deiner "
        "Gesamtzeit hinzugefügt.",
        "Your last meditation was interrupted. %1 %1[minute was|minutes were] added to your "
        "total.",
        "Tu última meditación se interrumpió. Se %1[ha|han] sumado %1 %1[minuto|minutos] a tu "
        "tiempo total."}},
      {"hinweis-nicht-gespeichert",
       {"Deine Einstellungen konnten nicht gespeichert werden. Beim nächsten Speichern wird es "
        "erneut versucht.",
        "Your settings could not be saved. The app tries again at the next save.",
        "No se pudieron guardar tus ajustes. Se vuelve a intentar la próxima vez que se "
        "guarden."}},

      // Lesson screen
      {"hinweis-lektion-unlesbar",
       {"Die Lektion dieses Tages kann gerade nicht gelesen werden. Dein Kurstag bleibt, wie er "
        "ist.",
        "Today's lesson cannot be read right now. Your course day stays as it is.",
        "La lección de hoy no se puede leer ahora. Tu día del curso sigue igual."}},
      {"< zurück", {"< zurück", "< back", "< atrás"}},
      {"Archiv", {"Archiv", "Archive", "Archivo"}},
      {"Ich meditiere für: ", {"Ich meditiere für: ", "I meditate for: ", "Medito durante: "}},
      {"Min.", {"Min.", "min", "min"}},
      {"Achtsamkeits-Gongs", {"Achtsamkeits-Gongs", "Interval gongs", "Gongs intermedios"}},

      // Options
      {"Audio-Einleitung", {"Audio-Einleitung", "Spoken introduction", "Introducción hablada"}},
      {"einleitungstext-einleitungen",
       {"Vor jeder Meditation kann eine kurze gesprochene Einleitung dich zum Thema des Tages "
        "führen. Hier schaltest du sie ein oder aus.",
        "Before each meditation a short spoken introduction can lead you into the theme of the "
        "day. Switch it on or off here.",
        "Antes de cada meditación, una breve introducción hablada puede guiarte hacia el tema "
        "del día. Actívala o desactívala aquí."}},
      {"Musik", {"Musik", "Music", "Música"}},
      {"einleitungstext-musik",
       {"Wenn du magst, begleitet dich leise Musik durch die Meditation. Schalte sie hier ein "
        "und wähle ein Stück.",
        "If you like, quiet music can accompany your meditation. Switch it on here and choose a "
        "piece.",
        "Si quieres, una música suave puede acompañar tu meditación. Actívala aquí y elige una "
        "pieza."}},
      {"einleitungstext-sound",
       {"Wähle den Klang, der deine Meditation eröffnet und der die Gongs zwischendurch "
        "anschlägt.",
        "Choose the sound that opens your meditation and rings the gongs along the way.",
        "Elige el sonido que abre tu meditación y que hace sonar los gongs durante ella."}},
      {"Gong ", {"Gong ", "Gong ", "Gong "}},
      {"Statistik", {"Statistik", "Statistics", "Estadísticas"}},
      {"Du hast bisher mit dieser App ",
       {"Du hast bisher mit dieser App ", "So far you have meditated with this app for ",
        "Hasta ahora has meditado con esta aplicación "}},
      {" Minuten meditiert. ", {" Minuten meditiert. ", " minutes. ", " minutos. "}},
      {"Das sind ", {"Das sind ", "That is ", "Eso son "}},
      {" Tag, ", {" Tag, ", " day, ", " día, "}},
      {" Tage, ", {" Tage, ", " days, ", " días, "}},
      {" Stunde und ", {" Stunde und ", " hour and ", " hora y "}},
      {" Stunden und ", {" Stunden und ", " hours and ", " horas y "}},
      {" Minute.", {" Minute.", " minute.", " minuto."}},
      {" Minuten.", {" Minuten.", " minutes.", " minutos."}},
      {"Diese App bewerten", {"Diese App bewerten", "Rate this app", "Valorar esta aplicación"}},
      {"bewerten-einführungstext",
       {"Diese App hilft dir dabei, eine tägliche Meditationsroutine aufzubauen. Bitte "
        "unterstütze meine Arbeit mit einer positiven Bewertung!",
        "This app will help you to build a daily meditation routine. Please support my work "
        "with a positive rating!",
        "Esta aplicación te ayuda a crear una rutina de meditación diaria. ¡Por favor, apoya "
        "mi trabajo con una evaluación positiva!"}},

      // Help and info
      {"Was ist Meditation?",
       {"Was ist Meditation?", "What is Meditation?", "¿Qué es la meditación?"}},
      {"Wie meditiere ich?", {"Wie meditiere ich?", "How to Meditate", "¿Cómo medito?"}},
      {"Wie lange? Wie oft?",
       {"Wie lange? Wie oft?", "How Long? How Often?", "¿Por cuánto tiempo?"}},
      {"Bedienung dieser App",
       {"Bedienung dieser App", "How to Use this App", "Cómo usar esta aplicación"}},
      {"Über den Autor", {"Über den Autor", "About the Author", "Sobre el Autor"}},
      {"Weitere Apps", {"Weitere Apps", "More Apps", "Más aplicaciones"}},
      {"Meine Bücher", {"Meine Bücher", "My books", "Mis libros"}},

      // What the platform shows of its own accord (PlatformTexts)
      {"Der Klang konnte nicht geladen werden.",
       {"Der Klang konnte nicht geladen werden.", "The sound could not be loaded.",
        "No se pudo cargar el sonido."}},
      {"Lumivara ist in einem anderen Tab geöffnet.",
       {"Lumivara ist in einem anderen Tab geöffnet.", "Lumivara is open in another tab.",
        "Lumivara está abierta en otra pestaña."}},
      {"Hier öffnen", {"Hier öffnen", "Open it here", "Abrir aquí"}},
      {"Lumivara konnte nicht geladen werden. Bitte prüfe die Verbindung.",
       {"Lumivara konnte nicht geladen werden. Bitte prüfe die Verbindung.",
        "Lumivara could not be loaded. Please check the connection.",
        "No se pudo cargar Lumivara. Comprueba la conexión."}},
      {"Erneut versuchen", {"Erneut versuchen", "Retry", "Reintentar"}},
      {"Die gespeicherten Einstellungen werden geladen …",
       {"Die gespeicherten Einstellungen werden geladen …", "Loading your saved settings …",
        "Cargando los ajustes guardados …"}},

      // What a web view says where it cannot show its page
      {"Die Seite ist im Browser geöffnet.",
       {"Die Seite ist im Browser geöffnet.", "The page has opened in your browser.",
        "La página se ha abierto en el navegador."}},
      {"Diese Seite braucht eine Internetverbindung.",
       {"Diese Seite braucht eine Internetverbindung.", "This page needs an internet connection.",
        "Esta página necesita una conexión a internet."}},
      {"Die Seite ließ sich nicht im Browser öffnen.",
       {"Die Seite ließ sich nicht im Browser öffnen.",
        "The page could not be opened in a browser.",
        "No se pudo abrir la página en el navegador."}},
      // What a store link says where nothing opens
      {"Die Seite im Store lässt sich hier nicht öffnen.",
       {"Die Seite im Store lässt sich hier nicht öffnen.", "The store page cannot be opened here.",
        "La página de la tienda no se puede abrir aquí."}},
      // The practice journal
      {"Journal", {"Journal", "Journal", "Diario"}},
      {"Januar", {"Januar", "January", "Enero"}},
      {"Februar", {"Februar", "February", "Febrero"}},
      {"März", {"März", "March", "Marzo"}},
      {"April", {"April", "April", "Abril"}},
      {"Mai", {"Mai", "May", "Mayo"}},
      {"Juni", {"Juni", "June", "Junio"}},
      {"Juli", {"Juli", "July", "Julio"}},
      {"August", {"August", "August", "Agosto"}},
      {"September", {"September", "September", "Septiembre"}},
      {"Oktober", {"Oktober", "October", "Octubre"}},
      {"November", {"November", "November", "Noviembre"}},
      {"Dezember", {"Dezember", "December", "Diciembre"}},
      {"monat-kurz-1", {"Jan.", "Jan", "ene."}},
      {"monat-kurz-2", {"Feb.", "Feb", "feb."}},
      {"monat-kurz-3", {"März", "Mar", "mar."}},
      {"monat-kurz-4", {"Apr.", "Apr", "abr."}},
      {"monat-kurz-5", {"Mai", "May", "may."}},
      {"monat-kurz-6", {"Juni", "Jun", "jun."}},
      {"monat-kurz-7", {"Juli", "Jul", "jul."}},
      {"monat-kurz-8", {"Aug.", "Aug", "ago."}},
      {"monat-kurz-9", {"Sep.", "Sep", "sept."}},
      {"monat-kurz-10", {"Okt.", "Oct", "oct."}},
      {"monat-kurz-11", {"Nov.", "Nov", "nov."}},
      {"monat-kurz-12", {"Dez.", "Dec", "dic."}},
      {"Mo", {"Mo", "Mon", "lun"}},
      {"Di", {"Di", "Tue", "mar"}},
      {"Mi", {"Mi", "Wed", "mié"}},
      {"Do", {"Do", "Thu", "jue"}},
      {"Fr", {"Fr", "Fri", "vie"}},
      {"Sa", {"Sa", "Sat", "sáb"}},
      {"So", {"So", "Sun", "dom"}},
      // Dates: %1 the year, %2 the month, %3 the day, %4 the month's short name.
      {"datum-lang", {"%3.%2.%1", "%4 %3, %1", "%3/%2/%1"}},
      {"datum-kurz", {"%3.%2.", "%4 %3", "%3/%2"}},
      {"datum-tag", {"%3.", "%3", "%3"}},
      {"minuten-kurz", {"%1 Min.", "%1 min", "%1 min"}},
      {"journal-monat",
       {"%1 %1[Tag|Tage] in diesem Monat, %2 Min.", "%1 %1[day|days] this month, %2 min",
        "%1 %1[día|días] este mes, %2 min"}},
      {"Noch keine Sitzung in diesem Monat.",
       {"Noch keine Sitzung in diesem Monat.", "No session yet this month.",
        "No hay sesiones este mes."}},
      {"journal-woche", {"Diese Woche: %1 Min.", "This week: %1 min", "Esta semana: %1 min"}},
      {"journal-wochen-davor",
       {"Die vier Wochen davor: %1 · %2 · %3 · %4 Min.",
        "The four weeks before: %1 · %2 · %3 · %4 min",
        "Las cuatro semanas anteriores: %1 · %2 · %3 · %4 min"}},
      // A session in the month's list: %1 weekday, %2 day, %3 time, %4 minutes.
      {"journal-zeile", {"%1 %2 · %3 · %4 Min.", "%1 %2 · %3 · %4 min", "%1 %2 · %3 · %4 min"}},
      {"nachgetragen", {"nachgetragen", "added manually", "añadida a mano"}},
      {"Vorheriger Monat", {"Vorheriger Monat", "Previous month", "Mes anterior"}},
      {"Nächster Monat", {"Nächster Monat", "Next month", "Mes siguiente"}},
      // A day of the calendar as said: its date, and the minutes meditated on it.
      {"journal-tag", {"%1. %2", "%2 %1", "%1 de %2"}},
      {"journal-tag-minuten",
       {"%1. %2, %3 %3[Minute|Minuten]", "%2 %1, %3 %3[minute|minutes]",
        "%1 de %2, %3 %3[minuto|minutos]"}},
      {"Die Sitzung ist gelöscht.",
       {"Die Sitzung ist gelöscht.", "The session is deleted.", "La sesión está borrada."}},
      {"Die Sitzung ist gelöscht, ihre Minuten sind von der Gesamtzeit abgezogen.",
       {"Die Sitzung ist gelöscht, ihre Minuten sind von der Gesamtzeit abgezogen.",
        "The session is deleted, and its minutes are taken from the total.",
        "La sesión está borrada y sus minutos se han restado del total."}},
      {"Die Sitzung steht im Journal.",
       {"Die Sitzung steht im Journal.", "The session is in the journal.",
        "La sesión está en el diario."}},
      {"unterbrochen", {"unterbrochen", "interrupted", "interrumpida"}},
      {"Exportieren", {"Exportieren", "Export", "Exportar"}},
      {"Importieren", {"Importieren", "Import", "Importar"}},
      {"Einstellungen", {"Einstellungen", "Settings", "Ajustes"}},
      {"Zeit zu meditieren", {"Zeit zu meditieren", "Time to meditate", "Hora de meditar"}},
      // %1 how many files, %2 where they went.
      {"journal-gespeichert", {"Gespeichert: %2", "Saved: %2", "%1[Guardado|Guardados]: %2"}},
      {"Export nicht möglich.",
       {"Export nicht möglich.", "Could not export.", "No se pudo exportar."}},
      {"journal-importiert",
       {"Importiert: %1 %1[neue Sitzung|neue Sitzungen]", "Imported: %1 new %1[session|sessions]",
        "%1[Importada|Importadas]: %1 %1[sesión nueva|sesiones nuevas]"}},
      {"Keine Datei zum Importieren gefunden.",
       {"Keine Datei zum Importieren gefunden.", "No file found to import.",
        "No se encontró ningún archivo para importar."}},
      {"Die Datei konnte nicht gelesen werden; nichts wurde geändert.",
       {"Die Datei konnte nicht gelesen werden; nichts wurde geändert.",
        "The file could not be read; nothing was changed.",
        "No se pudo leer el archivo; no se cambió nada."}},
      {"Die Datei ist größer als 8 MB; nichts wurde geändert.",
       {"Die Datei ist größer als 8 MB; nichts wurde geändert.",
        "The file is larger than 8 MB; nothing was changed.",
        "El archivo ocupa más de 8 MB; no se cambió nada."}},
      {"Der Import konnte nicht gespeichert werden; nichts wurde geändert.",
       {"Der Import konnte nicht gespeichert werden; nichts wurde geändert.",
        "The import could not be saved; nothing was changed.",
        "No se pudo guardar la importación; no se cambió nada."}},
      {"Deine Einstellungen können gerade nicht gelesen werden; nichts wurde importiert.",
       {"Deine Einstellungen können gerade nicht gelesen werden; nichts wurde importiert.",
        "Your settings cannot be read right now; nothing was imported.",
        "Tus ajustes no se pueden leer ahora; no se importó nada."}},
      {"Nachtragen", {"Nachtragen", "Add", "Añadir"}},
      {"Diese Sitzung löschen: nur aus dem Journal oder auch von der Gesamtzeit?",
       {"Diese Sitzung löschen: nur aus dem Journal oder auch von der Gesamtzeit?",
        "Delete this session: from the journal only, or from the total too?",
        "¿Borrar esta sesión: solo del diario, o también del tiempo total?"}},
      {"Nur aus dem Journal", {"Nur aus dem Journal", "Journal only", "Solo del diario"}},
      {"Auch von der Gesamtzeit",
       {"Auch von der Gesamtzeit", "Also from the total", "También del total"}},
      {"Abbrechen", {"Abbrechen", "Cancel", "Cancelar"}},
      {"Sitzung nachtragen", {"Sitzung nachtragen", "Add a session", "Añadir una sesión"}},
      {"Datum:", {"Datum:", "Date:", "Fecha:"}},
      {"Uhrzeit:", {"Uhrzeit:", "Time:", "Hora:"}},
      {"Dauer:", {"Dauer:", "Length:", "Duración:"}},
      {"Auch zur Gesamtzeit zählen",
       {"Auch zur Gesamtzeit zählen", "Add to the total too", "Sumar también al total"}},
      {"Hinzufügen", {"Hinzufügen", "Add to journal", "Añadir al diario"}},
      {"Einstellungen des Journals",
       {"Einstellungen des Journals", "Journal settings", "Ajustes del diario"}},
      {"Der Tag beginnt um", {"Der Tag beginnt um", "The day begins at", "El día empieza a las"}},
      {"Sitzungen vor dieser Uhrzeit zählen zum Vortag.",
       {"Sitzungen vor dieser Uhrzeit zählen zum Vortag.",
        "Sessions before this time count for the day before.",
        "Las sesiones antes de esta hora cuentan para el día anterior."}},
      {"Erinnerung um", {"Erinnerung um", "Reminder at", "Recordatorio a las"}},
      {"Kalenderdatei speichern",
       {"Kalenderdatei speichern", "Save calendar file", "Guardar archivo de calendario"}},
      {"Öffne die Datei in deinem Kalender.",
       {"Öffne die Datei in deinem Kalender.", "Open the file in your calendar.",
        "Abre el archivo en tu calendario."}},
      {"Eine Sitzung in der Zukunft kann nicht nachgetragen werden.",
       {"Eine Sitzung in der Zukunft kann nicht nachgetragen werden.",
        "A session in the future cannot be added.", "No se puede añadir una sesión futura."}},
      {"Zu dieser Zeit steht schon eine Sitzung im Journal.",
       {"Zu dieser Zeit steht schon eine Sitzung im Journal.",
        "The journal already holds a session at this time.",
        "El diario ya tiene una sesión a esta hora."}},
      {"Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.",
       {"Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.",
        "The file is damaged or not a Lumivara file; nothing was changed.",
        "El archivo está dañado o no es de Lumivara; no se cambió nada."}},
      {"Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert.",
       {"Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert.",
        "A newer version of the app wrote this backup; nothing was changed.",
        "Una versión más reciente de la aplicación escribió esta copia; no se cambió nada."}},
      {"Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert.",
       {"Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert.",
        "A newer version of the app wrote this journal. It is kept unchanged.",
        "Una versión más reciente de la aplicación escribió este diario. Se conserva sin "
        "cambios."}},
      {"Eine neuere Version der App hat dieses Journal geschrieben; nichts wurde importiert.",
       {"Eine neuere Version der App hat dieses Journal geschrieben; nichts wurde importiert.",
        "A newer version of the app wrote this journal; nothing was imported.",
        "Una versión más reciente de la aplicación escribió este diario; no se importó nada."}},
      {"Dieses Journal hat eine Form, die die App nicht kennt. Es bleibt unverändert.",
       {"Dieses Journal hat eine Form, die die App nicht kennt. Es bleibt unverändert.",
        "This journal has a form the app does not know. It is kept unchanged.",
        "Este diario tiene una forma que la aplicación no conoce. Se conserva sin cambios."}},
      {"Dieses Journal hat eine Form, die die App nicht kennt; nichts wurde importiert.",
       {"Dieses Journal hat eine Form, die die App nicht kennt; nichts wurde importiert.",
        "This journal has a form the app does not know; nothing was imported.",
        "Este diario tiene una forma que la aplicación no conoce; no se importó nada."}},
      // Said to screen readers: the words on the image buttons, names of controls without
      // words, pictures that carry meaning, the rings' progress and the session's events.
      // "%1", "%2" stand for numbers, "%1[one|more]" for the word that agrees with number 1.
      {"Starten", {"Starten", "Start", "Comenzar"}},
      {"Bewerten", {"Bewerten", "Rate", "Valorar"}},
      {"Zurück", {"Zurück", "Back", "Atrás"}},
      {"Helligkeit", {"Helligkeit", "Brightness", "Brillo"}},
      // The switches' names; the sentence beside each is its description.
      {"Gesprochene Einleitung",
       {"Gesprochene Einleitung", "Spoken introduction", "Introducción hablada"}},
      {"Musik während der Meditation",
       {"Musik während der Meditation", "Music during the meditation",
        "Música durante la meditación"}},
      {"bild-foto5.jpg",
       {"Ein Mensch sitzt in der Abenddämmerung still am Ufer eines Sees",
        "A person sits still at the shore of a lake at dusk",
        "Una persona sentada en calma a la orilla de un lago al atardecer"}},
      {"bild-augenzu3.jpg",
       {"Eine Frau mit geschlossenen Augen", "A woman with her eyes closed",
        "Una mujer con los ojos cerrados"}},
      {"bild-gong1.jpg",
       {"Ein Gong in seinem Gestell mit Schlägel", "A gong in its stand, with a mallet",
        "Un gong en su soporte, con una maza"}},
      {"bild-piano.jpg",
       {"Klaviertasten mit Noten darüber", "Piano keys with notes above them",
        "Teclas de piano con notas encima"}},
      {"bild-ohrhoerer.png", {"Kopfhörer", "Headphones", "Auriculares"}},
      {"bild-abakus.jpg", {"Ein Abakus", "An abacus", "Un ábaco"}},
      {"bild-bewerten.jpg",
       {"Fünf Sterne über einem Sonnenaufgang", "Five stars above a sunrise",
        "Cinco estrellas sobre un amanecer"}},
      {"bild-morvenlay.jpg", {"Bild des Autors", "Picture of the author", "Imagen del autor"}},
      {"bild-archiv.jpg", {"Ein Bücherregal", "A bookshelf", "Una estantería de libros"}},
      {"bild-buch1.jpg",
       {"Buchumschlag: Stille im Alltag", "Book cover: Stille im Alltag",
        "Portada del libro: Stille im Alltag"}},
      {"bild-buch2.jpg",
       {"Buchumschlag: Der Atem als Anker", "Book cover: Der Atem als Anker",
        "Portada del libro: Der Atem als Anker"}},
      {"bild-buch3.jpg",
       {"Buchumschlag: Zehn Minuten für dich", "Book cover: Zehn Minuten für dich",
        "Portada del libro: Zehn Minuten für dich"}},
      {"bild-buch4.jpg",
       {"Buchumschlag: Gelassen durch das Jahr", "Book cover: Gelassen durch das Jahr",
        "Portada del libro: Gelassen durch das Jahr"}},
      // The rings: %3 is a time still to come ("2 Minuten 10 Sekunden").
      {"ring-minuten",
       {"%1 von %2 %2[Minute|Minuten] vergangen, noch %3",
        "%1 of %2 %2[minute|minutes] gone, %3 to go",
        "%1 de %2 %2[minuto|minutos] transcurridos, quedan %3"}},
      {"ring-gongs",
       {"%1 von %2 %2[Achtsamkeits-Gong|Achtsamkeits-Gongs]",
        "%1 of %2 %2[interval gong|interval gongs]",
        "%1 de %2 %2[gong intermedio|gongs intermedios]"}},
      {"ring-gongs-nächster",
       {"%1 von %2 %2[Achtsamkeits-Gong|Achtsamkeits-Gongs], der nächste in %3",
        "%1 of %2 %2[interval gong|interval gongs], the next in %3",
        "%1 de %2 %2[gong intermedio|gongs intermedios], el siguiente en %3"}},
      {"ring-zeit-minuten",
       {"%1 %1[Minute|Minuten]", "%1 %1[minute|minutes]", "%1 %1[minuto|minutos]"}},
      {"ring-zeit-sekunden",
       {"%1 %1[Sekunde|Sekunden]", "%1 %1[second|seconds]", "%1 %1[segundo|segundos]"}},
      {"ansage-start",
       {"Die Meditation beginnt: %1 %1[Minute|Minuten]",
        "The meditation begins: %1 %1[minute|minutes]",
        "Comienza la meditación: %1 %1[minuto|minutos]"}},
      {"ansage-gong", {"Gong %1 von %2", "Gong %1 of %2", "Gong %1 de %2"}},
      {"ansage-gong-ausgelassen",
       {"Gong %1 von %2 ausgelassen: die Tonausgabe war unterbrochen",
        "Gong %1 of %2 skipped: the sound output was interrupted",
        "Gong %1 de %2 omitido: la salida de sonido estaba interrumpida"}},
      {"ansage-ende",
       {"Die Meditation ist zu Ende. %1 %1[Minute|Minuten] dazu, insgesamt %2 %2[Minute|Minuten].",
        "The meditation has ended. %1 %1[minute|minutes] added, %2 %2[minute|minutes] in total.",
        "La meditación ha terminado. %1 %1[minuto|minutos] más, %2 %2[minuto|minutos] en total."}},
      {"ansage-einleitung",
       {"Die gesprochene Einleitung beginnt", "The spoken introduction begins",
        "Comienza la introducción hablada"}},
      {"ansage-übergabe",
       {"Die Einleitung ist zu Ende, die Meditation beginnt",
        "The introduction has ended, the meditation begins",
        "La introducción ha terminado, comienza la meditación"}},
  };
  // The span only points at the table. That is sound because the table is static; as an ordinary
  // local array it would be gone when the function returns.
  return table;
}

// The first entry of a key, as a map built from the table would keep it.
const Entry* find(const std::string& key) {
  // A plain scan from the top, comparing the bytes of the keys, so capitals, accents and blanks
  // must agree exactly: "Starten" is found, "starten" is not. Should a key stand in the table
  // twice, the upper row wins and the lower one is never shown. The order of the rows has no other
  // effect on a lookup.
  for (const Entry& e : entries())
    if (std::strcmp(e.key, key.c_str()) == 0) return &e;
  // Null tells the callers that there is no such row, and they treat it differently: translate
  // falls back to the key, imageDescription to an empty text.
  return nullptr;
}

}  // namespace

// Returns a reference into this Translation, not a copy. It stays good for an entry of
// translations(), which lives until the program ends, but not beyond the life of a temporary
// Translation. As in the table, a language other than German and Spanish gets the English text.
const std::string& Translation::in(const std::string& language) const {
  return column(language, de_DE, en_US, es_ES);
}

// The whole table as a map sorted by key, with the texts copied into strings of their own. The
// lookups in this code do not use it; they scan the constant table, so the map costs nothing until
// somebody asks for it.
const std::map<std::string, Translation>& translations() {
  // Built by the first call and kept for the rest of the run. The language guarantees that the
  // initialisation happens once even when several threads arrive together, and later calls return
  // the same map, so references into it stay valid.
  static const std::map<std::string, Translation> table = [] {
    std::map<std::string, Translation> all;
    // emplace leaves an existing key alone, so of two rows with the same key the first is kept,
    // just as find would choose. Assigning with all[key] would keep the last one, and the map and
    // translate could then disagree.
    for (const Entry& e : entries())
      all.emplace(e.key, Translation{e.texts.de_DE, e.texts.en_US, e.texts.es_ES});
    return all;
  }();
  return table;
}

// Fills a pattern in two passes: first the words that must agree with a number, then the numbers
// themselves. With {"1"}, the English "%1 %1[minute was|minutes were] added" becomes "%1 minute
// was added" and then "1 minute was added"; with {"5"} it ends as "5 minutes were added". The
// order matters: if the numbers went first, the "%1" inside "%1[" would be replaced as well and
// "1[minute was|minutes were]" would be left in the text.
std::string translateWith(const std::string& key, const std::string& language,
                          const std::vector<std::string>& numbers) {
  // An unknown key comes back from translate as it is, so the passes below then work on the key
  // itself. With no numbers neither pass does anything, and placeholders stay in the text as
  // written. The same holds for a placeholder higher than the count of numbers given.
  std::string s = translate(key, language);
  // The agreeing words first: "%2[Minute|Minuten]" is "Minute" for 1, else "Minuten".
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Placeholders count from 1 and the vector from 0, so numbers[0] belongs to "%1". The bracket
    // is part of the mark, which keeps plain "%1" for the second pass and also keeps "%1[" from
    // matching the start of "%10[".
    const std::string mark = "%" + std::to_string(i + 1) + "[";
    // The search goes on at p, where the chosen word now stands, and not behind it. This still
    // comes to an end, because each replacement is shorter than the group it replaces: the mark,
    // the bar, the closing bracket and the other word are gone.
    for (auto p = s.find(mark); p != std::string::npos; p = s.find(mark, p)) {
      auto bar = s.find('|', p), end = s.find(']', p);
      // A group without its bar or closing bracket, or with the bar only after the bracket, cannot
      // be split. The loop for this number stops there and leaves the rest of its groups as they
      // are; the next number still gets its turn. Without this test npos would go into the length
      // calculations below.
      if (bar == std::string::npos || end == std::string::npos || bar > end) break;
      // In "%1 %1[Minute|Minuten]" the mark is found at p = 3, so from is 6, the bar is at 12 and
      // the end at 20. The singular is then the 6 characters from 6, "Minute", and the plural the
      // 7 characters from 13, "Minuten".
      const std::size_t from = p + mark.size();
      // The number is compared as text, so just the exact "1" takes the first word. "0" takes the
      // second, as in "0 Minuten", and so would "01" or "1.0". Callers should pass plain digits,
      // as std::to_string writes them for a whole number.
      std::string word =
          numbers[i] == "1" ? s.substr(from, bar - from) : s.substr(bar + 1, end - bar - 1);
      // Removes the whole group from the percent sign to the closing bracket, both included, hence
      // the + 1. In the example above that is 18 characters from position 3, which leaves "%1
      // Minuten" for the second pass.
      s.replace(p, end + 1 - p, word);
    }
  }
  // Goes from the highest number down, because "%1" is also the beginning of "%10": going upwards,
  // the pass for 1 would turn "%10" into the first number followed by a 0. The index is unsigned,
  // so it is tested before it is decreased; the body sees size - 1 down to 0, and an empty vector
  // skips the loop.
  for (std::size_t i = numbers.size(); i-- > 0;) {
    const std::string mark = "%" + std::to_string(i + 1);
    // The search continues behind the inserted value. If it started at p again, a value that holds
    // its own mark, such as "%1" given for number 1, would be found and replaced without end.
    // Every occurrence is filled, so a pattern may name the same number several times.
    for (auto p = s.find(mark); p != std::string::npos; p = s.find(mark, p + numbers[i].size()))
      s.replace(p, mark.size(), numbers[i]);
  }
  return s;
}

// Says a duration in minutes and seconds, leaving out a part that is zero: 130000 gives "2 Minuten
// 10 Sekunden" in German, 120000 gives "2 Minuten" and 45000 gives "45 Sekunden". Hours are not
// split off, so two hours are "120 Minuten". Both parts go through translateWith, which picks the
// singular for 1.
std::string timeInWords(long long millis, const std::string& language) {
  // Rounded up to whole seconds, so that a countdown says 0 seconds only when nothing is left: 1
  // millisecond is still 1 second, and 59001 is 60 seconds and is said as one minute. Zero and
  // negative times, such as a moment already past, all count as 0.
  const long long seconds = millis <= 0 ? 0 : (millis + 999) / 1000;
  const long long m = seconds / 60, s = seconds % 60;
  std::string said;
  if (m > 0) said = translateWith("ring-zeit-minuten", language, {std::to_string(m)});
  // The seconds are said when there are some, or when there are no minutes either. Without the
  // second condition a time of 0 would give an empty text and leave a hole in a sentence such as
  // "ring-minuten"; so it is "0 Sekunden". The blank is added only behind minutes, so a text of
  // seconds alone does not start with one.
  if (s > 0 || m == 0)
    said += (said.empty() ? "" : " ") +
            translateWith("ring-zeit-sekunden", language, {std::to_string(s)});
  return said;
}

// Finds what a screen reader says for an image file. "starten1-de_DE.png" begins with a button
// name followed by a digit, so it gives the text of "Starten". "bewerten.jpg" also begins with a
// button name, but a dot follows, so it is looked up as "bild-bewerten.jpg" and described as a
// picture. Without the test for the digit that picture would be announced as the button.
std::string imageDescription(const std::string& file, const std::string& language) {
  // The left side is how the file name begins, the right side the key in the table, which has a
  // capital letter. A new button image with words on it needs a pair here and a row for its key.
  // The cast to unsigned char in the loop below matters because std::isdigit is undefined for
  // negative values, which the bytes of an accented letter can be where char is signed.
  static constexpr std::pair<std::string_view, const char*> buttons[] = {
      {"abbrechen", "Abbrechen"}, {"bewerten", "Bewerten"}, {"starten", "Starten"}};
  // A button image is named "NAMEn-ll_CC.png".
  for (const auto& [name, key] : buttons)
    if (file.rfind(name, 0) == 0 && file.size() > name.size() &&
        std::isdigit(static_cast<unsigned char>(file[name.size()])))
      return translate(key, language);
  // The row's key holds the complete file name with its ending, so renaming an image means
  // renaming its "bild-" row as well; otherwise the description silently disappears.
  const Entry* e = find("bild-" + file);
  // Uses find and not translate, since translate would hand back the key and a screen reader would
  // read out "bild-hintergrund.jpg". An image without a row, such as that background, gives an
  // empty text, which a caller can tell from a description.
  return e ? e->texts.in(language) : "";
}

// "Optionen" gives "Opciones" for "es_ES" and "Options" for "en_US". A key without a row is
// returned unchanged and nothing reports it, so a mistyped key shows up on the screen as its own
// text. Placeholders are not touched here; texts that contain them go through translateWith.
std::string translate(const std::string& key, const std::string& language) {
  const Entry* e = find(key);
  return e ? e->texts.in(language) : key;
}

}  // namespace lv::app
