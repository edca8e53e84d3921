#include "app/core/translations.h"

namespace lv::app {

const std::string& Translation::in(const std::string& language) const {
  if (language == "de_DE") return de_DE;
  if (language == "es_ES") return es_ES;
  return en_US;
}

const std::map<std::string, Translation>& translations() {
  static const std::map<std::string, Translation> table = {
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
       {"Die Datei mit deinen Einstellungen war beschädigt. Sie ist aufbewahrt unter: ",
        "The file with your settings was damaged. It has been kept as: ",
        "El archivo con tus ajustes estaba dañado. Se ha guardado como: "}},
      {"hinweis-ungelesen",
       {"Deine Einstellungen können gerade nicht gelesen werden. Bis das gelingt, wird nichts "
        "gespeichert; es wird weiter versucht.",
        "Your settings cannot be read right now. Nothing is saved until they can; the app keeps "
        "trying.",
        "Tus ajustes no se pueden leer ahora. No se guarda nada hasta que se puedan leer; se "
        "sigue intentando."}},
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
      {"Min.", {"Min.", "min.", "min."}},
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

      // What a web view says where it cannot show its page
      {"Die Seite ist im Browser geöffnet.",
       {"Die Seite ist im Browser geöffnet.", "The page has opened in your browser.",
        "La página se ha abierto en el navegador."}},
      {"Diese Seite braucht eine Internetverbindung.",
       {"Diese Seite braucht eine Internetverbindung.", "This page needs an internet connection.",
        "Esta página necesita una conexión a internet."}},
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
      {"Mo", {"Mo", "Mo", "Lu"}},
      {"Di", {"Di", "Tu", "Ma"}},
      {"Mi", {"Mi", "We", "Mi"}},
      {"Do", {"Do", "Th", "Ju"}},
      {"Fr", {"Fr", "Fr", "Vi"}},
      {"Sa", {"Sa", "Sa", "Sá"}},
      {"So", {"So", "Su", "Do"}},
      {" Tag in diesem Monat, ",
       {" Tag in diesem Monat, ", " day this month, ", " día este mes, "}},
      {" Tage in diesem Monat, ",
       {" Tage in diesem Monat, ", " days this month, ", " días este mes, "}},
      {" Min.", {" Min.", " min", " min"}},
      {"Noch keine Sitzung in diesem Monat.",
       {"Noch keine Sitzung in diesem Monat.", "No session yet this month.",
        "Aún ninguna sesión este mes."}},
      {"Diese Woche: ", {"Diese Woche: ", "This week: ", "Esta semana: "}},
      {"; davor: ", {"; davor: ", "; before: ", "; antes: "}},
      {"von Hand", {"von Hand", "by hand", "a mano"}},
      {"Exportieren", {"Exportieren", "Export", "Exportar"}},
      {"Importieren", {"Importieren", "Import", "Importar"}},
      {"Erinnerung", {"Erinnerung", "Reminder", "Aviso"}},
      {"Zeit zu meditieren", {"Zeit zu meditieren", "Time to meditate", "Hora de meditar"}},
      {"Gespeichert: ", {"Gespeichert: ", "Saved: ", "Guardado: "}},
      {"Export nicht möglich.",
       {"Export nicht möglich.", "Export not possible.", "No se puede exportar."}},
      {"Importiert: ", {"Importiert: ", "Imported: ", "Importadas: "}},
      {"Keine Datei zum Importieren gefunden.",
       {"Keine Datei zum Importieren gefunden.", "No file found to import.",
        "No se encontró ningún archivo para importar."}},
      {"Nachtragen", {"Nachtragen", "Add", "Añadir"}},
      {"Diese Sitzung löschen: nur im Journal oder auch von der Gesamtzeit?",
       {"Diese Sitzung löschen: nur im Journal oder auch von der Gesamtzeit?",
        "Delete this session: from the journal only, or from the total too?",
        "¿Borrar esta sesión: solo del diario, o también del tiempo total?"}},
      {"Nur im Journal", {"Nur im Journal", "Journal only", "Solo el diario"}},
      {"Auch Gesamtzeit", {"Auch Gesamtzeit", "Also the total", "También el total"}},
      {"Abbrechen", {"Abbrechen", "Cancel", "Cancelar"}},
      {"Sitzung nachtragen", {"Sitzung nachtragen", "Add a session", "Añadir una sesión"}},
      {"Datum", {"Datum", "Date", "Fecha"}},
      {"Uhrzeit", {"Uhrzeit", "Time", "Hora"}},
      {"Minuten", {"Minuten", "Minutes", "Minutos"}},
      {"Auch zur Gesamtzeit zählen",
       {"Auch zur Gesamtzeit zählen", "Add to the total too", "Sumar también al total"}},
      {"Hinzufügen", {"Hinzufügen", "Add to journal", "Añadir al diario"}},
      {"Einstellungen des Journals",
       {"Einstellungen des Journals", "Journal settings", "Ajustes del diario"}},
      {"Der Tag beginnt um", {"Der Tag beginnt um", "Day begins at", "El día empieza a las"}},
      {"Erinnerung um", {"Erinnerung um", "Reminder at", "Recordatorio a las"}},
      {"Eine Sitzung in der Zukunft kann nicht nachgetragen werden.",
       {"Eine Sitzung in der Zukunft kann nicht nachgetragen werden.",
        "A session in the future cannot be added.", "No se puede añadir una sesión futura."}},
      {"Zu dieser Zeit steht schon eine Sitzung im Journal.",
       {"Zu dieser Zeit steht schon eine Sitzung im Journal.",
        "The journal already holds a session at this time.",
        "El diario ya tiene una sesión a esta hora."}},
      {" neue Sitzungen", {" neue Sitzungen", " new sessions", " sesiones nuevas"}},
      {"Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.",
       {"Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.",
        "The file is damaged or not a Lumivara file; nothing was changed.",
        "El archivo está dañado o no es de Lumivara; no se cambió nada."}},
      {"Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert.",
       {"Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert.",
        "A newer version of the app wrote this backup; nothing was changed.",
        "Una versión más nueva de la aplicación escribió esta copia; no se cambió nada."}},
      {"Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert.",
       {"Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert.",
        "A newer version of the app wrote this journal. It is kept unchanged.",
        "Una versión más nueva de la aplicación escribió este diario. Se conserva sin cambios."}},
  };
  return table;
}

std::string translate(const std::string& key, const std::string& language) {
  const auto& table = translations();
  auto it = table.find(key);
  return it == table.end() ? key : it->second.in(language);
}

}  // namespace lv::app
