<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>About Corvantimble</source>
        <translation>Über Corvantimble</translation>
    </message>
    <message>
        <source>Corvantimble icon</source>
        <translation>Corvantimble-Symbol</translation>
    </message>
    <message>
        <source>Experiment timers, to-do list, reminders and a lab journal</source>
        <translation>Experiment-Timer, Aufgabenliste, Erinnerungen und ein Laborjournal</translation>
    </message>
    <message>
        <source>This program is free software: you can redistribute it and/or modify it under the terms of the GNU General Public License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any later version. It comes with ABSOLUTELY NO WARRANTY.</source>
        <translation>Dieses Programm ist freie Software: Sie können es unter den Bedingungen der GNU General Public License, wie von der Free Software Foundation veröffentlicht, weitergeben und/oder verändern, entweder gemäß Version 3 der Lizenz oder (nach Ihrer Wahl) jeder späteren Version. Es wird OHNE JEDE GEWÄHRLEISTUNG bereitgestellt.</translation>
    </message>
    <message>
        <source>Open Data Folder</source>
        <translation>Datenordner öffnen</translation>
    </message>
    <message>
        <source>Data folder:</source>
        <translation>Datenordner:</translation>
    </message>
    <message>
        <source>Data folder</source>
        <translation>Datenordner</translation>
    </message>
    <message>
        <source>Settings:</source>
        <translation>Einstellungen:</translation>
    </message>
    <message>
        <source>Settings file</source>
        <translation>Einstellungsdatei</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Problem</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>The data folder could not be opened in the file manager.</source>
        <translation>Der Datenordner konnte nicht im Dateimanager geöffnet werden.</translation>
    </message>
    <message>
        <source>The data folder could not be created.</source>
        <translation>Der Datenordner konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Web site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Copyright © 2026–2027 Corvantimble Developers</source>
        <translation>Copyright © 2026–2027 Corvantimble-Entwickler</translation>
    </message>
</context>
<context>
    <name>AccessibleWindow</name>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>AlarmStatus</name>
    <message>
        <source>Repeat Alarm</source>
        <translation>Alarm wiederholen</translation>
    </message>
    <message>
        <source>An alarm waits for your answer</source>
        <translation>Ein Alarm wartet auf Ihre Antwort</translation>
    </message>
    <message>
        <source>Next to finish: %1 (%2 left)</source>
        <translation>Als Nächstes fertig: %1 (noch %2)</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Every 30 Seconds</source>
        <translation>Alle 30 Sekunden</translation>
    </message>
    <message>
        <source>Every Minute</source>
        <translation>Jede Minute</translation>
    </message>
    <message>
        <source>Every 5 Minutes</source>
        <translation>Alle 5 Minuten</translation>
    </message>
</context>
<context>
    <name>ApplicationLifecycle</name>
    <message>
        <source>Your data could not be saved</source>
        <translation>Ihre Daten konnten nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Some of your data could not be saved:

</source>
        <translation>Einige Ihrer Daten konnten nicht gespeichert werden:

</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Save a Copy Elsewhere...</source>
        <translation>Eine Kopie anderswo speichern …</translation>
    </message>
    <message>
        <source>Quit Anyway</source>
        <translation>Trotzdem beenden</translation>
    </message>
    <message>
        <source>Save a Copy Elsewhere</source>
        <translation>Eine Kopie anderswo speichern</translation>
    </message>
    <message>
        <source>Corvantimble could not save your data</source>
        <translation>Corvantimble konnte Ihre Daten nicht speichern</translation>
    </message>
</context>
<context>
    <name>CalDavClient</name>
    <message>
        <source>The server refused the user name or password.</source>
        <translation>Der Server hat den Benutzernamen oder das Passwort abgelehnt.</translation>
    </message>
    <message>
        <source>The server answered with error %1.</source>
        <translation>Der Server hat mit dem Fehler %1 geantwortet.</translation>
    </message>
    <message>
        <source>The server pointed to another host (%1); refused.</source>
        <translation>Der Server verwies auf einen anderen Host (%1); abgelehnt.</translation>
    </message>
    <message>
        <source>The server redirected to another host (%1); refused.</source>
        <translation>Der Server leitete auf einen anderen Host um (%1); abgelehnt.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large (%1 MB); refused.</source>
        <translation>Die Antwort des Servers ist zu groß (%1 MB); abgelehnt.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large (over %1 MB); refused.</source>
        <translation>Die Antwort des Servers ist zu groß (über %1 MB); abgelehnt.</translation>
    </message>
    <message>
        <source>The server redirected the request; refused.</source>
        <translation>Der Server hat die Anfrage umgeleitet; abgelehnt.</translation>
    </message>
    <message>
        <source>The server did not answer in time.</source>
        <translation>Der Server hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The server cannot be reached (%1).</source>
        <translation>Der Server ist nicht erreichbar (%1).</translation>
    </message>
    <message>
        <source>The connection to the server failed (%1).</source>
        <translation>Die Verbindung zum Server ist fehlgeschlagen (%1).</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large; refused.</source>
        <translation>Die Antwort des Servers ist zu groß; abgelehnt.</translation>
    </message>
    <message>
        <source>The server&apos;s answer was refused: %1.</source>
        <translation>Die Antwort des Servers wurde abgelehnt: %1.</translation>
    </message>
    <message>
        <source>changed on the server meanwhile</source>
        <translation>inzwischen auf dem Server geändert</translation>
    </message>
    <message>
        <source>The address answers with a web page, not as a calendar server (a network login page, or the wrong address?).</source>
        <translation>Die Adresse antwortet mit einer Webseite, nicht als Kalenderserver (eine Anmeldeseite des Netzwerks oder die falsche Adresse?).</translation>
    </message>
    <message>
        <source>The server&apos;s answer could not be read (%1).</source>
        <translation>Die Antwort des Servers konnte nicht gelesen werden (%1).</translation>
    </message>
    <message>
        <source>The calendar %1 is not on the server.</source>
        <translation>Den Kalender %1 gibt es auf dem Server nicht.</translation>
    </message>
    <message>
        <source>the server did not answer for %1 (%2)</source>
        <translation>der Server gab für %1 keine Antwort (%2)</translation>
    </message>
    <message>
        <source>the server&apos;s listing carries no sync token</source>
        <translation>die Liste des Servers trägt kein Sync-Token</translation>
    </message>
    <message>
        <source>the server cut its listing short (507)</source>
        <translation>der Server hat seine Liste gekürzt (507)</translation>
    </message>
    <message>
        <source>the server&apos;s listing does not list the calendar itself</source>
        <translation>die Liste des Servers enthält den Kalender selbst nicht</translation>
    </message>
</context>
<context>
    <name>CalendarIntegration</name>
    <message>
        <source>Syncing the calendar...</source>
        <translation>Kalender wird abgeglichen …</translation>
    </message>
    <message>
        <source>Calendar sync failed: %1 It will be tried again later.</source>
        <translation>Kalenderabgleich fehlgeschlagen: %1 Er wird später erneut versucht.</translation>
    </message>
    <message>
        <source>Export Calendar...</source>
        <translation>Kalender exportieren …</translation>
    </message>
    <message>
        <source>Export Calendar</source>
        <translation>Kalender exportieren</translation>
    </message>
    <message>
        <source>Import Calendar...</source>
        <translation>Kalender importieren …</translation>
    </message>
    <message>
        <source>Import Calendar</source>
        <translation>Kalender importieren</translation>
    </message>
    <message>
        <source>Calendar Sync...</source>
        <translation>Kalenderabgleich …</translation>
    </message>
    <message>
        <source>Sync Calendar Now</source>
        <translation>Kalender jetzt abgleichen</translation>
    </message>
    <message>
        <source>Calendar sync is not set up (File &gt; Calendar Sync...).</source>
        <translation>Der Kalenderabgleich ist nicht eingerichtet (Datei &gt; Kalenderabgleich …).</translation>
    </message>
    <message>
        <source>Calendar sync failed: %1</source>
        <translation>Kalenderabgleich fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>iCalendar files (*.ics)</source>
        <translation>iCalendar-Dateien (*.ics)</translation>
    </message>
    <message>
        <source>iCalendar files (*.ics *.ical *.ifb);;All files (*)</source>
        <translation>iCalendar-Dateien (*.ics *.ical *.ifb);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>1 experiment change waits for the calendar server: %1</source>
        <translation>1 Änderung an Experimenten wartet auf den Kalenderserver: %1</translation>
    </message>
    <message>
        <source>%1 experiment changes wait for the calendar server: %2</source>
        <translation>%1 Änderungen an Experimenten warten auf den Kalenderserver: %2</translation>
    </message>
</context>
<context>
    <name>CalendarSync</name>
    <message>
        <source>No calendar is chosen for sync.</source>
        <translation>Für den Abgleich ist kein Kalender gewählt.</translation>
    </message>
    <message>
        <source>Calendar synced.</source>
        <translation>Kalender abgeglichen.</translation>
    </message>
    <message>
        <source>%1 changed on both sides: the server&apos;s version was kept as a conflict copy.</source>
        <translation>%1 auf beiden Seiten geändert: die Fassung des Servers wurde als Konfliktkopie behalten.</translation>
    </message>
    <message>
        <source>1 item was</source>
        <translation>1 Eintrag wurde</translation>
    </message>
    <message>
        <source>%1 items were</source>
        <translation>%1 Einträge wurden</translation>
    </message>
    <message>
        <source>%1 will be retried.</source>
        <translation>%1 wird erneut versucht.</translation>
    </message>
    <message>
        <source>1 change</source>
        <translation>1 Änderung</translation>
    </message>
    <message>
        <source>%1 changes</source>
        <translation>%1 Änderungen</translation>
    </message>
    <message>
        <source>The server&apos;s listing of %1 is not complete (%2): nothing was deleted here.</source>
        <translation>Die Liste des Servers für %1 ist nicht vollständig (%2): hier wurde nichts gelöscht.</translation>
    </message>
    <message>
        <source>1 item was uploaded to the newly chosen calendar.</source>
        <translation>1 Eintrag wurde in den neu gewählten Kalender hochgeladen.</translation>
    </message>
    <message>
        <source>%1 items were uploaded to the newly chosen calendar.</source>
        <translation>%1 Einträge wurden in den neu gewählten Kalender hochgeladen.</translation>
    </message>
    <message>
        <source>A calendar on the server was made anew; %1 uploaded to it again, nothing was deleted here.</source>
        <translation>Ein Kalender auf dem Server wurde neu angelegt; %1 erneut dorthin hochgeladen, hier wurde nichts gelöscht.</translation>
    </message>
    <message>
        <source>“%1” on the server cannot be read by this program and was left as it is, there and here; it is tried again at every sync.</source>
        <translation>„%1“ auf dem Server kann dieses Programm nicht lesen; der Eintrag blieb dort und hier, wie er ist, und wird bei jedem Abgleich erneut versucht.</translation>
    </message>
    <message>
        <source>%1 items on the server cannot be read by this program (%2) and were left as they are, there and here; they are tried again at every sync.</source>
        <translation>%1 Einträge auf dem Server kann dieses Programm nicht lesen (%2); sie blieben dort und hier, wie sie sind, und werden bei jedem Abgleich erneut versucht.</translation>
    </message>
    <message>
        <source>%1 changed on the server meanwhile and will be compared again.</source>
        <translation>Inzwischen auf dem Server geändert, wird erneut verglichen: %1.</translation>
    </message>
    <message>
        <source>1 item</source>
        <translation>1 Eintrag</translation>
    </message>
    <message>
        <source>%1 items</source>
        <translation>%1 Einträge</translation>
    </message>
    <message>
        <source>1 event from the server was over before it arrived and was not added here.</source>
        <translation>1 Termin vom Server war vorbei, bevor er ankam, und wurde hier nicht aufgenommen.</translation>
    </message>
    <message>
        <source>%1 events from the server were over before they arrived and were not added here.</source>
        <translation>%1 Termine vom Server waren vorbei, bevor sie ankamen, und wurden hier nicht aufgenommen.</translation>
    </message>
    <message>
        <source>1 repeating event from the server leaves out dates (EXDATE) a reminder cannot skip; it rings on them.</source>
        <translation>1 wiederkehrender Termin vom Server lässt Daten aus (EXDATE), die eine Erinnerung nicht überspringen kann; sie meldet sich an ihnen.</translation>
    </message>
    <message>
        <source>%1 repeating events from the server leave out dates (EXDATE) a reminder cannot skip; they ring on them.</source>
        <translation>%1 wiederkehrende Termine vom Server lassen Daten aus (EXDATE), die eine Erinnerung nicht überspringen kann; sie melden sich an ihnen.</translation>
    </message>
</context>
<context>
    <name>CalendarSyncDialog</name>
    <message>
        <source>Find Calendars</source>
        <translation>Kalender suchen</translation>
    </message>
    <message>
        <source>Calendar Sync</source>
        <translation>Kalenderabgleich</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Reminders:</source>
        <translation>Erinnerungen:</translation>
    </message>
    <message>
        <source>To-dos:</source>
        <translation>Aufgaben:</translation>
    </message>
    <message>
        <source>(not synced)</source>
        <translation>(nicht abgeglichen)</translation>
    </message>
    <message>
        <source>Please enter the server&apos;s address.</source>
        <translation>Bitte geben Sie die Adresse des Servers ein.</translation>
    </message>
    <message>
        <source>Asking %1 for calendars...</source>
        <translation>%1 wird nach Kalendern gefragt …</translation>
    </message>
    <message>
        <source>The server offers no calendars to this user.</source>
        <translation>Der Server bietet diesem Benutzer keine Kalender an.</translation>
    </message>
    <message>
        <source>Found %1 calendars.</source>
        <translation>%1 Kalender gefunden.</translation>
    </message>
    <message>
        <source>This address is not encrypted (http://): the password travels over the network in plain text. Use https:// if the server offers it.</source>
        <translation>Diese Adresse ist nicht verschlüsselt (http://): das Passwort geht im Klartext über das Netz. Verwenden Sie https://, wenn der Server es anbietet.</translation>
    </message>
    <message>
        <source>Keep finished experiments as past events</source>
        <translation>Abgeschlossene Experimente als vergangene Termine behalten</translation>
    </message>
    <message>
        <source>Experiments:</source>
        <translation>Experimente:</translation>
    </message>
</context>
<context>
    <name>CalendarTransfer</name>
    <message>
        <source>Could not write &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Exported %1 and %2 to &quot;%3&quot;.</source>
        <translation>%1 und %2 nach „%3“ exportiert.</translation>
    </message>
    <message>
        <source>Could not open &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large for a calendar (%2 MB); nothing was imported.</source>
        <translation>„%1“ ist zu groß für einen Kalender (%2 MB); nichts wurde importiert.</translation>
    </message>
    <message>
        <source>Nothing was imported from &quot;%1&quot;. %2</source>
        <translation>Aus „%1“ wurde nichts importiert. %2</translation>
    </message>
    <message>
        <source>Imported %1 and %2 from &quot;%3&quot;.</source>
        <translation>%1 und %2 aus „%3“ importiert.</translation>
    </message>
    <message>
        <source>The stores could not be saved.</source>
        <translation>Die Listen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>A store file could not be read and was moved aside; nothing was imported.</source>
        <translation>Eine Listendatei konnte nicht gelesen werden und wurde beiseitegelegt; nichts wurde importiert.</translation>
    </message>
    <message>
        <source>1 reminder</source>
        <translation>1 Erinnerung</translation>
    </message>
    <message>
        <source>%1 reminders</source>
        <translation>%1 Erinnerungen</translation>
    </message>
    <message>
        <source>1 to-do</source>
        <translation>1 Aufgabe</translation>
    </message>
    <message>
        <source>%1 to-dos</source>
        <translation>%1 Aufgaben</translation>
    </message>
    <message>
        <source>1 finished item was added as completed.</source>
        <translation>1 erledigter Eintrag wurde als abgeschlossen hinzugefügt.</translation>
    </message>
    <message>
        <source>%1 finished items were added as completed.</source>
        <translation>%1 erledigte Einträge wurden als abgeschlossen hinzugefügt.</translation>
    </message>
    <message>
        <source>1 item was already here.</source>
        <translation>1 Eintrag war schon vorhanden.</translation>
    </message>
    <message>
        <source>%1 items were already here.</source>
        <translation>%1 Einträge waren schon vorhanden.</translation>
    </message>
    <message>
        <source>1 completed to-do was left out.</source>
        <translation>1 abgeschlossene Aufgabe wurde ausgelassen.</translation>
    </message>
    <message>
        <source>%1 completed to-dos were left out.</source>
        <translation>%1 abgeschlossene Aufgaben wurden ausgelassen.</translation>
    </message>
    <message>
        <source>1 completed reminder was left out.</source>
        <translation>1 abgeschlossene Erinnerung wurde ausgelassen.</translation>
    </message>
    <message>
        <source>%1 completed reminders were left out.</source>
        <translation>%1 abgeschlossene Erinnerungen wurden ausgelassen.</translation>
    </message>
    <message>
        <source>1 event had a repeat that has no match here and was imported as a single reminder.</source>
        <translation>1 Termin hatte eine Wiederholung, die es hier nicht gibt, und wurde als einmalige Erinnerung importiert.</translation>
    </message>
    <message>
        <source>%1 events had a repeat that has no match here and were imported as single reminders.</source>
        <translation>%1 Termine hatten eine Wiederholung, die es hier nicht gibt, und wurden als einmalige Erinnerungen importiert.</translation>
    </message>
    <message>
        <source>1 entry was skipped (cancelled, undated or a changed instance).</source>
        <translation>1 Eintrag wurde übersprungen (abgesagt, ohne Datum oder ein geänderter Einzeltermin).</translation>
    </message>
    <message>
        <source>%1 entries were skipped (cancelled, undated or a changed instance).</source>
        <translation>%1 Einträge wurden übersprungen (abgesagt, ohne Datum oder ein geänderter Einzeltermin).</translation>
    </message>
    <message>
        <source>1 event that is over was left out.</source>
        <translation>1 vergangener Termin wurde ausgelassen.</translation>
    </message>
    <message>
        <source>%1 events that are over were left out.</source>
        <translation>%1 vergangene Termine wurden ausgelassen.</translation>
    </message>
    <message>
        <source>1 repeating event leaves out later dates (EXDATE) that cannot be kept here; it repeats without those exceptions.</source>
        <translation>1 wiederkehrender Termin lässt spätere Daten aus (EXDATE), die hier nicht gehalten werden können; er wiederholt sich ohne diese Ausnahmen.</translation>
    </message>
    <message>
        <source>%1 repeating events leave out later dates (EXDATE) that cannot be kept here; they repeat without those exceptions.</source>
        <translation>%1 wiederkehrende Termine lassen spätere Daten aus (EXDATE), die hier nicht gehalten werden können; sie wiederholen sich ohne diese Ausnahmen.</translation>
    </message>
    <message>
        <source>1 priority was not a number and was read as Normal.</source>
        <translation>1 Priorität war keine Zahl und wurde als Normal gelesen.</translation>
    </message>
    <message>
        <source>%1 priorities were not a number and were read as Normal.</source>
        <translation>%1 Prioritäten waren keine Zahl und wurden als Normal gelesen.</translation>
    </message>
</context>
<context>
    <name>CorvantimbleController</name>
    <message>
        <source>Visit Web Site</source>
        <translation>Website besuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No Web Site Configured</source>
        <translation>Keine Website eingerichtet</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The address of the maker&apos;s web site has not been set, so there is no page to open. To use the web links and the version check at start, set &quot;%1&quot; to the site&apos;s host name in %2</source>
        <translation>Die Adresse der Website des Herstellers ist nicht gesetzt, daher gibt es keine Seite zu öffnen. Um die Web-Links und die Versionsprüfung beim Start zu nutzen, setzen Sie „%1“ in %2 auf den Hostnamen der Seite</translation>
    </message>
    <message>
        <source>Start...</source>
        <translation>Starten …</translation>
    </message>
    <message>
        <source>Next to finish:</source>
        <translation>Als Nächstes fertig:</translation>
    </message>
    <message>
        <source>   None</source>
        <translation>   Keine</translation>
    </message>
    <message>
        <source>To do:</source>
        <translation>Zu erledigen:</translation>
    </message>
    <message>
        <source>Reminders:</source>
        <translation>Erinnerungen:</translation>
    </message>
    <message>
        <source>   %1 remaining</source>
        <translation>   %1 übrig</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
</context>
<context>
    <name>DavXml</name>
    <message>
        <source>the answer carries a document type declaration</source>
        <translation>die Antwort enthält eine Dokumenttyp-Deklaration</translation>
    </message>
    <message>
        <source>the answer is not a WebDAV multistatus</source>
        <translation>die Antwort ist kein WebDAV-Multistatus</translation>
    </message>
    <message>
        <source>the answer is not well-formed XML (%1, line %2)</source>
        <translation>die Antwort ist kein wohlgeformtes XML (%1, Zeile %2)</translation>
    </message>
    <message>
        <source>the answer is empty</source>
        <translation>die Antwort ist leer</translation>
    </message>
</context>
<context>
    <name>DesktopMenus</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Corvantimble Help</source>
        <translation>Corvantimble-Hilfe</translation>
    </message>
    <message>
        <source>About Corvantimble</source>
        <translation>Über Corvantimble</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>No update host is set. Choose one in File &gt; Preferences.</source>
        <translation>Es ist kein Update-Server eingestellt. Wählen Sie einen unter Datei &gt; Einstellungen.</translation>
    </message>
</context>
<context>
    <name>ExperimentController</name>
    <message>
        <source>New Experiment:</source>
        <translation>Neues Experiment:</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Edit Experiment:</source>
        <translation>Experiment bearbeiten:</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Don&apos;t Delete</source>
        <translation>Nicht löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected experiment?</source>
        <translation>Wollen Sie das ausgewählte Experiment wirklich löschen?</translation>
    </message>
    <message>
        <source>The experiment you were editing is no longer running; nothing was changed.</source>
        <translation>Das bearbeitete Experiment läuft nicht mehr; es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Next to finish:</source>
        <translation>Als Nächstes fertig:</translation>
    </message>
    <message>
        <source>No experiment running</source>
        <translation>Kein Experiment läuft</translation>
    </message>
    <message>
        <source>Experiment finished</source>
        <translation>Experiment beendet</translation>
    </message>
    <message>
        <source>Log to Journal</source>
        <translation>Im Journal festhalten</translation>
    </message>
    <message>
        <source>Finish Without Logging</source>
        <translation>Beenden ohne Eintrag</translation>
    </message>
    <message>
        <source>Running:</source>
        <translation>Läuft:</translation>
    </message>
    <message>
        <source>Total duration: </source>
        <translation>Gesamtdauer: </translation>
    </message>
    <message>
        <source>Finished at: </source>
        <translation>Beendet um: </translation>
    </message>
    <message>
        <source>Add 5 Minutes</source>
        <translation>5 Minuten hinzufügen</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Project: %1</source>
        <translation>Projekt: %1</translation>
    </message>
</context>
<context>
    <name>ExperimentEditor</name>
    <message>
        <source>New Experiment:</source>
        <translation>Neues Experiment:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Experiment name</source>
        <translation>Name des Experiments</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Experiment description</source>
        <translation>Beschreibung des Experiments</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projekt:</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>The project the experiment belongs to</source>
        <translation>Das Projekt, zu dem das Experiment gehört</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Days the experiment runs</source>
        <translation>Tage, die das Experiment läuft</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Step days</source>
        <translation>Tage weiterzählen</translation>
    </message>
    <message>
        <source>Counts the days up or down</source>
        <translation>Zählt die Tage hoch oder herunter</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>QSpinBox { color: transparent; selection-color: transparent; selection-background-color: transparent; }</source>
        <translation>QSpinBox { color: transparent; selection-color: transparent; selection-background-color: transparent; }</translation>
    </message>
    <message>
        <source>d</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>Hours the experiment runs, besides the days</source>
        <translation>Stunden, die das Experiment zusätzlich zu den Tagen läuft</translation>
    </message>
    <message>
        <source>Step hours</source>
        <translation>Stunden weiterzählen</translation>
    </message>
    <message>
        <source>Counts the hours up or down</source>
        <translation>Zählt die Stunden hoch oder herunter</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Minutes the experiment runs, besides the hours</source>
        <translation>Minuten, die das Experiment zusätzlich zu den Stunden läuft</translation>
    </message>
    <message>
        <source>Step minutes</source>
        <translation>Minuten weiterzählen</translation>
    </message>
    <message>
        <source>Counts the minutes up or down</source>
        <translation>Zählt die Minuten hoch oder herunter</translation>
    </message>
    <message>
        <source>m</source>
        <translation>min</translation>
    </message>
    <message>
        <source>Ends at:</source>
        <translation>Endet um:</translation>
    </message>
    <message>
        <source>End hour</source>
        <translation>Endstunde</translation>
    </message>
    <message>
        <source>Hour of the day the experiment ends at</source>
        <translation>Stunde des Tages, zu der das Experiment endet</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>End minute</source>
        <translation>Endminute</translation>
    </message>
    <message>
        <source>Minute the experiment ends at</source>
        <translation>Minute, zu der das Experiment endet</translation>
    </message>
    <message>
        <source>Writes an entry in the Labjournal when the experiment finishes</source>
        <translation>Schreibt einen Eintrag ins Laborjournal, wenn das Experiment endet</translation>
    </message>
    <message>
        <source>Log in Labjournal when finished</source>
        <translation>Nach Ende im Laborjournal festhalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
</context>
<context>
    <name>ExperimentFinishedPanel</name>
    <message>
        <source>Experiment finished</source>
        <translation>Experiment beendet</translation>
    </message>
    <message>
        <source>Experiment finished:</source>
        <translation>Experiment beendet:</translation>
    </message>
    <message>
        <source>Log in Labjournal</source>
        <translation>Im Laborjournal festhalten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Writes an entry in the Labjournal for the finished experiment</source>
        <translation>Schreibt einen Eintrag ins Laborjournal für das beendete Experiment</translation>
    </message>
</context>
<context>
    <name>ExperimentsPage</name>
    <message>
        <source>Experiments</source>
        <translation>Experimente</translation>
    </message>
    <message>
        <source>The running experiments</source>
        <translation>Die laufenden Experimente</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Time column shows:</source>
        <translation>Zeitspalte zeigt:</translation>
    </message>
    <message>
        <source>Time column shows</source>
        <translation>Zeitspalte zeigt</translation>
    </message>
    <message>
        <source>Remaining</source>
        <translation>Verbleibend</translation>
    </message>
    <message>
        <source>Elapsed</source>
        <translation>Vergangen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Next to finish:</source>
        <translation>Als Nächstes fertig:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Gestartet:</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Finishes:</source>
        <translation>Endet:</translation>
    </message>
    <message>
        <source>Progress of the next experiment to finish</source>
        <translation>Fortschritt des nächsten endenden Experiments</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Getting Started</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>Experiments</source>
        <translation>Experimente</translation>
    </message>
    <message>
        <source>To Do List</source>
        <translation>Aufgabenliste</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Erinnerungen</translation>
    </message>
    <message>
        <source>Protocols</source>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>Labjournal</source>
        <translation>Laborjournal</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Corvantimble Help</source>
        <translation>Corvantimble-Hilfe</translation>
    </message>
    <message>
        <source>Help topics</source>
        <translation>Hilfethemen</translation>
    </message>
    <message>
        <source>Help text</source>
        <translation>Hilfetext</translation>
    </message>
</context>
<context>
    <name>ICalendar</name>
    <message>
        <source>The file is not an iCalendar file (it does not begin with BEGIN:VCALENDAR).</source>
        <translation>Die Datei ist keine iCalendar-Datei (sie beginnt nicht mit BEGIN:VCALENDAR).</translation>
    </message>
    <message>
        <source>The iCalendar file is truncated (it does not end with END:VCALENDAR).</source>
        <translation>Die iCalendar-Datei ist abgeschnitten (sie endet nicht mit END:VCALENDAR).</translation>
    </message>
    <message>
        <source>The iCalendar file holds binary data.</source>
        <translation>Die iCalendar-Datei enthält Binärdaten.</translation>
    </message>
    <message>
        <source>The iCalendar file could not be read.</source>
        <translation>Die iCalendar-Datei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file holds no calendar.</source>
        <translation>Die Datei enthält keinen Kalender.</translation>
    </message>
    <message>
        <source>The iCalendar file is damaged: %1</source>
        <translation>Die iCalendar-Datei ist beschädigt: %1</translation>
    </message>
    <message>
        <source>a line could not be read.</source>
        <translation>eine Zeile konnte nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>Parts of &quot;%1&quot; could not be read: %2</source>
        <translation>Teile von „%1“ konnten nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Could not read the labjournal &quot;%1&quot; (%2). It was moved aside to &quot;%3&quot;; a new labjournal is started.</source>
        <translation>Das Laborjournal „%1“ konnte nicht gelesen werden (%2). Es wurde nach „%3“ verschoben; ein neues Laborjournal wird begonnen.</translation>
    </message>
    <message>
        <source>Could not read the labjournal &quot;%1&quot; (%2), nor move it aside. It is left untouched and the labjournal is not saved.</source>
        <translation>Das Laborjournal „%1“ konnte nicht gelesen (%2) und auch nicht verschoben werden. Es bleibt unverändert, und das Laborjournal wird nicht gespeichert.</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>the existing labjournal could not be read and is kept as it is</source>
        <translation>das vorhandene Laborjournal konnte nicht gelesen werden und bleibt, wie es ist</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;</source>
        <translation>der Ordner „%1“ kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>JournalExport</name>
    <message>
        <source>Rich text with attachments (*.rtfd);;PDF (*.pdf);;OpenDocument text (*.odt)</source>
        <translation>Rich Text mit Anhängen (*.rtfd);;PDF (*.pdf);;OpenDocument-Text (*.odt)</translation>
    </message>
    <message>
        <source>cannot write the file</source>
        <translation>die Datei kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>JournalFindBar</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Text to find in the Labjournal</source>
        <translation>Im Laborjournal zu suchender Text</translation>
    </message>
    <message>
        <source>Replace with</source>
        <translation>Ersetzen durch</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Vorheriger</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Nächster</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Treffer</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Suchen …</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation>1 Treffer</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>%1 Treffer</translation>
    </message>
    <message>
        <source>%1 replaced</source>
        <translation>%1 ersetzt</translation>
    </message>
</context>
<context>
    <name>JournalFormatBar</name>
    <message>
        <source>Insert Picture</source>
        <translation>Bild einfügen</translation>
    </message>
    <message>
        <source>Pictures and PDF (*.png *.jpg *.jpeg *.tif *.tiff *.gif *.bmp *.pdf);;All files (*)</source>
        <translation>Bilder und PDF (*.png *.jpg *.jpeg *.tif *.tiff *.gif *.bmp *.pdf);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Text Colour</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Insert Link</source>
        <translation>Link einfügen</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <source>Insert Table</source>
        <translation>Tabelle einfügen</translation>
    </message>
    <message>
        <source>Columns:</source>
        <translation>Spalten:</translation>
    </message>
    <message>
        <source>Rows:</source>
        <translation>Zeilen:</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <source>Strike-through</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <source>Colour...</source>
        <translation>Farbe …</translation>
    </message>
    <message>
        <source>Bulleted List</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>Numbered List</source>
        <translation>Nummerierte Liste</translation>
    </message>
    <message>
        <source>Outdent</source>
        <translation>Einzug verkleinern</translation>
    </message>
    <message>
        <source>Indent</source>
        <translation>Einzug vergrößern</translation>
    </message>
    <message>
        <source>Insert Picture...</source>
        <translation>Bild einfügen …</translation>
    </message>
    <message>
        <source>Insert Table...</source>
        <translation>Tabelle einfügen …</translation>
    </message>
    <message>
        <source>Insert Link...</source>
        <translation>Link einfügen …</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be read: %2</source>
        <translation>„%1“ konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>More Formatting</source>
        <translation>Weitere Formatierungen</translation>
    </message>
</context>
<context>
    <name>LabLibrary</name>
    <message>
        <source>%1 is no protocol file: %2</source>
        <translation>%1 ist keine Protokolldatei: %2</translation>
    </message>
    <message>
        <source>changed on the server meanwhile</source>
        <translation>inzwischen auf dem Server geändert</translation>
    </message>
</context>
<context>
    <name>LabLibraryDialog</name>
    <message>
        <source>Protocol Library</source>
        <translation>Protokollbibliothek</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>The lab&apos;s shared protocols: a WebDAV folder of protocol files, such as a Nextcloud share. They are shown on the Protocols page beside your own, also without network.</source>
        <translation>Die gemeinsamen Protokolle des Labors: ein WebDAV-Ordner mit Protokolldateien, etwa eine Nextcloud-Freigabe. Sie erscheinen auf der Seite Protokolle neben Ihren eigenen, auch ohne Netzwerk.</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>This address is not encrypted (http): the password travels readable by anyone on the network. Use https if the server offers it.</source>
        <translation>Diese Adresse ist nicht verschlüsselt (http): Das Passwort ist für jeden im Netzwerk lesbar. Verwenden Sie https, wenn der Server es anbietet.</translation>
    </message>
    <message>
        <source>Give the folder&apos;s address (https://...) and your user name, or leave the folder empty to turn the library off.</source>
        <translation>Geben Sie die Adresse des Ordners (https://…) und Ihren Benutzernamen an, oder lassen Sie den Ordner leer, um die Bibliothek auszuschalten.</translation>
    </message>
    <message>
        <source>The password could not be kept: %1</source>
        <translation>Das Passwort konnte nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>LabLibraryIntegration</name>
    <message>
        <source>Protocol Library...</source>
        <translation>Protokollbibliothek …</translation>
    </message>
    <message>
        <source>The lab library&apos;s password could not be read: %1</source>
        <translation>Das Passwort der Laborbibliothek konnte nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>LabLibraryPanel</name>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>Copy to My Protocols</source>
        <translation>In meine Protokolle kopieren</translation>
    </message>
    <message>
        <source>Publish Selected Protocol</source>
        <translation>Gewähltes Protokoll veröffentlichen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Lab library</source>
        <translation>Laborbibliothek</translation>
    </message>
    <message>
        <source>Lab Library</source>
        <translation>Laborbibliothek</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Published by</source>
        <translation>Veröffentlicht von</translation>
    </message>
    <message>
        <source>Run library protocol</source>
        <translation>Protokoll der Bibliothek ausführen</translation>
    </message>
    <message>
        <source>Refresh lab library</source>
        <translation>Laborbibliothek aktualisieren</translation>
    </message>
    <message>
        <source>The lab library could not be read: %1</source>
        <translation>Die Laborbibliothek konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; published as version %2.</source>
        <translation>„%1“ als Version %2 veröffentlicht.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not published: %2</source>
        <translation>„%1“ wurde nicht veröffentlicht: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; copied to your protocols.</source>
        <translation>„%1“ in Ihre Protokolle kopiert.</translation>
    </message>
    <message>
        <source>Offline: the lab library as last read.</source>
        <translation>Offline: die Laborbibliothek, wie sie zuletzt gelesen wurde.</translation>
    </message>
    <message>
        <source>Select one of your protocols to publish it.</source>
        <translation>Wählen Sie eines Ihrer Protokolle, um es zu veröffentlichen.</translation>
    </message>
    <message>
        <source>Publishing &quot;%1&quot;...</source>
        <translation>„%1“ wird veröffentlicht …</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was not published.</source>
        <translation>„%1“ wurde nicht veröffentlicht.</translation>
    </message>
    <message>
        <source>someone else</source>
        <translation>jemand anderem</translation>
    </message>
    <message>
        <source>Published Meanwhile</source>
        <translation>Inzwischen veröffentlicht</translation>
    </message>
    <message>
        <source>Keep Theirs</source>
        <translation>Deren Fassung behalten</translation>
    </message>
    <message>
        <source>Publish Mine as Next Version</source>
        <translation>Meine als nächste Version veröffentlichen</translation>
    </message>
    <message>
        <source>Version %1 of &quot;%2&quot; was published by %3 while you worked on it. Yours was not published, and nothing was overwritten.</source>
        <translation>Version %1 von „%2“ wurde von %3 veröffentlicht, während Sie daran gearbeitet haben. Ihre Fassung wurde nicht veröffentlicht, und nichts wurde überschrieben.</translation>
    </message>
</context>
<context>
    <name>LabjournalController</name>
    <message>
        <source>Export Labjournal</source>
        <translation>Laborjournal exportieren</translation>
    </message>
    <message>
        <source>The labjournal could not be exported.</source>
        <translation>Das Laborjournal konnte nicht exportiert werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Writing &quot;%1&quot; failed: %2</source>
        <translation>„%1“ konnte nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>LabjournalDrawerView</name>
    <message>
        <source>Labjournal:</source>
        <translation>Laborjournal:</translation>
    </message>
</context>
<context>
    <name>LabjournalPage</name>
    <message>
        <source>Labjournal</source>
        <translation>Laborjournal</translation>
    </message>
    <message>
        <source>The text of the Labjournal</source>
        <translation>Der Text des Laborjournals</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Corvantimble</source>
        <translation>Corvantimble</translation>
    </message>
    <message>
        <source>Experiments</source>
        <translation>Experimente</translation>
    </message>
    <message>
        <source>To Do List</source>
        <translation>Aufgabenliste</translation>
    </message>
    <message>
        <source>Reminders</source>
        <translation>Erinnerungen</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Erinnerung</translation>
    </message>
    <message>
        <source>Protocols</source>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>Labjournal</source>
        <translation>Laborjournal</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Eintrag</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Start...</source>
        <translation>Starten …</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>New Experiment</source>
        <translation>Neues Experiment</translation>
    </message>
    <message>
        <source>New To Do Item</source>
        <translation>Neue Aufgabe</translation>
    </message>
    <message>
        <source>New Reminder</source>
        <translation>Neue Erinnerung</translation>
    </message>
    <message>
        <source>New Protocol</source>
        <translation>Neues Protokoll</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Ctrl+Backspace</source>
        <translation>Ctrl+Backspace</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Abschließen</translation>
    </message>
    <message>
        <source>Ctrl+Return</source>
        <translation>Ctrl+Return</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Nächster</translation>
    </message>
    <message>
        <source>Ctrl+Down</source>
        <translation>Ctrl+Down</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Vorheriger</translation>
    </message>
    <message>
        <source>Ctrl+Up</source>
        <translation>Ctrl+Up</translation>
    </message>
    <message>
        <source>Quick Labjournal Entry</source>
        <translation>Schneller Laborjournal-Eintrag</translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation>Ctrl+T</translation>
    </message>
    <message>
        <source>Ctrl+1</source>
        <translation>Ctrl+1</translation>
    </message>
    <message>
        <source>Ctrl+2</source>
        <translation>Ctrl+2</translation>
    </message>
    <message>
        <source>Ctrl+3</source>
        <translation>Ctrl+3</translation>
    </message>
    <message>
        <source>Ctrl+4</source>
        <translation>Ctrl+4</translation>
    </message>
    <message>
        <source>Ctrl+5</source>
        <translation>Ctrl+5</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorherige Seite</translation>
    </message>
    <message>
        <source>Experiment</source>
        <translation>Experiment</translation>
    </message>
    <message>
        <source>To Do Item</source>
        <translation>Aufgabe</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Projects...</source>
        <translation>Projekte …</translation>
    </message>
    <message>
        <source>Export Labjournal...</source>
        <translation>Laborjournal exportieren …</translation>
    </message>
    <message>
        <source>Print Labjournal...</source>
        <translation>Laborjournal drucken …</translation>
    </message>
    <message>
        <source>Clear Labjournal</source>
        <translation>Laborjournal leeren</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Nach Aktualisierungen suchen</translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation>Rückmeldung senden</translation>
    </message>
    <message>
        <source>Corvantimble Web Site</source>
        <translation>Website von Corvantimble</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Use the maker&apos;s web site</source>
        <translation>&amp;Website des Herstellers verwenden</translation>
    </message>
    <message>
        <source>Checks for a new version once at start and opens the web pages of the Help menu</source>
        <translation>Sucht beim Start einmal nach einer neuen Version und öffnet die Websites des Hilfe-Menüs</translation>
    </message>
    <message>
        <source>Update host</source>
        <translation>Update-Server</translation>
    </message>
    <message>
        <source>The host name of the maker&apos;s web site, optionally followed by a colon and a port</source>
        <translation>Der Hostname der Website des Herstellers, wahlweise gefolgt von einem Doppelpunkt und einem Port</translation>
    </message>
    <message>
        <source>Update host problem</source>
        <translation>Problem mit dem Update-Server</translation>
    </message>
    <message>
        <source>Update &amp;host:</source>
        <translation>Update-&amp;Server:</translation>
    </message>
    <message>
        <source>The version check runs once at start; a new host is used by the web links at once and by the version check at the next start.</source>
        <translation>Die Versionsprüfung läuft einmal beim Start; einen neuen Server verwenden die Web-Links sofort und die Versionsprüfung beim nächsten Start.</translation>
    </message>
    <message>
        <source>Enter the host name of the web site, or switch its use off.</source>
        <translation>Geben Sie den Hostnamen der Website ein oder schalten Sie ihre Verwendung aus.</translation>
    </message>
    <message>
        <source>Only a host name and a port can be entered here, such as &quot;example.org&quot; or &quot;example.org:8080&quot;.</source>
        <translation>Hier können nur ein Hostname und ein Port eingegeben werden, etwa „example.org“ oder „example.org:8080“.</translation>
    </message>
    <message>
        <source>The settings could not be saved in %1.</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>ProjectList</name>
    <message>
        <source>Could not save &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>ProjectPopUp</name>
    <message>
        <source>Not in the list; kept from the item</source>
        <translation>Nicht in der Liste; vom Eintrag übernommen</translation>
    </message>
</context>
<context>
    <name>ProjectTableModel</name>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
</context>
<context>
    <name>ProjectsWindow</name>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>The projects items can belong to</source>
        <translation>Die Projekte, zu denen Einträge gehören können</translation>
    </message>
    <message>
        <source>Adds a project</source>
        <translation>Fügt ein Projekt hinzu</translation>
    </message>
    <message>
        <source>Deletes the selected project</source>
        <translation>Löscht das ausgewählte Projekt</translation>
    </message>
    <message>
        <source>Add Project</source>
        <translation>Projekt hinzufügen</translation>
    </message>
    <message>
        <source>Delete Project</source>
        <translation>Projekt löschen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>ProtocolController</name>
    <message>
        <source>Protocols (*.json *.txt);;All files (*)</source>
        <translation>Protokolle (*.json *.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Protocols (*.json)</source>
        <translation>Protokolle (*.json)</translation>
    </message>
    <message>
        <source>Run Protocol</source>
        <translation>Protokoll ausführen</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>No Protocols</source>
        <translation>Keine Protokolle</translation>
    </message>
    <message>
        <source>The protocol could not be run</source>
        <translation>Das Protokoll konnte nicht ausgeführt werden</translation>
    </message>
    <message>
        <source>Delete protocol?</source>
        <translation>Protokoll löschen?</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Do you really want to delete the protocol &quot;%1&quot;? Runs under way go on.</source>
        <translation>Wollen Sie das Protokoll „%1“ wirklich löschen? Laufende Durchläufe laufen weiter.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Schritte</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>There is no such protocol.</source>
        <translation>Dieses Protokoll gibt es nicht.</translation>
    </message>
    <message>
        <source>Running &quot;%1&quot;: step 1 of %2.</source>
        <translation>„%1“ läuft: Schritt 1 von %2.</translation>
    </message>
    <message>
        <source>Export Protocol</source>
        <translation>Protokoll exportieren</translation>
    </message>
    <message>
        <source>The protocol could not be exported</source>
        <translation>Das Protokoll konnte nicht exportiert werden</translation>
    </message>
    <message>
        <source>Could not write &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Exported &quot;%1&quot; to %2.</source>
        <translation>„%1“ nach %2 exportiert.</translation>
    </message>
    <message>
        <source>Import Protocol</source>
        <translation>Protokoll importieren</translation>
    </message>
    <message>
        <source>The protocol could not be imported</source>
        <translation>Das Protokoll konnte nicht importiert werden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Import Protocol...</source>
        <translation>Protokoll importieren …</translation>
    </message>
    <message>
        <source>Export Protocol...</source>
        <translation>Protokoll exportieren …</translation>
    </message>
    <message>
        <source>Steps of the selected protocol</source>
        <translation>Schritte des gewählten Protokolls</translation>
    </message>
    <message>
        <source>Amounts</source>
        <translation>Mengen</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Löschen …</translation>
    </message>
    <message>
        <source>No protocol selected.</source>
        <translation>Kein Protokoll gewählt.</translation>
    </message>
    <message>
        <source> (then wait for me)</source>
        <translation> (dann auf mich warten)</translation>
    </message>
    <message>
        <source>Version %1: %2 steps, %3 in all</source>
        <translation>Version %1: %2 Schritte, insgesamt %3</translation>
    </message>
    <message>
        <source> and %1 checklist steps</source>
        <translation> und %1 Abhakschritte</translation>
    </message>
    <message>
        <source>Protocol imported</source>
        <translation>Protokoll importiert</translation>
    </message>
</context>
<context>
    <name>ProtocolEditor</name>
    <message>
        <source>New protocol:</source>
        <translation>Neues Protokoll:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Protocol name</source>
        <translation>Name des Protokolls</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projekt:</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Protocol description</source>
        <translation>Beschreibung des Protokolls</translation>
    </message>
    <message>
        <source>Steps:</source>
        <translation>Schritte:</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Schritte</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Paste Steps</source>
        <translation>Schritte einfügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Add Step</source>
        <translation>Schritt hinzufügen</translation>
    </message>
    <message>
        <source>Remove Step</source>
        <translation>Schritt entfernen</translation>
    </message>
    <message>
        <source>Move Step Up</source>
        <translation>Schritt nach oben</translation>
    </message>
    <message>
        <source>Move Step Down</source>
        <translation>Schritt nach unten</translation>
    </message>
    <message>
        <source>Duplicate Step</source>
        <translation>Schritt duplizieren</translation>
    </message>
    <message>
        <source>Edit protocol:</source>
        <translation>Protokoll bearbeiten:</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Versions</source>
        <translation>Versionen</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Amounts</source>
        <translation>Mengen</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Wait for me</source>
        <translation>Auf mich warten</translation>
    </message>
    <message>
        <source>Empty for a checklist step that you tick off</source>
        <translation>Leer für einen Abhakschritt, den Sie abhaken</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>%1 (this one)%2</source>
        <translation>%1 (diese)%2</translation>
    </message>
    <message>
        <source>Version %1 is in the editor; save to make it the current version.</source>
        <translation>Version %1 steht im Editor; speichern Sie, um sie zur aktuellen Version zu machen.</translation>
    </message>
    <message>
        <source>Step %1 has no name.</source>
        <translation>Schritt %1 hat keinen Namen.</translation>
    </message>
    <message>
        <source>Step %1 (&quot;%2&quot;) is too long: a step lasts at most %3.</source>
        <translation>Schritt %1 („%2“) ist zu lang: ein Schritt dauert höchstens %3.</translation>
    </message>
    <message>
        <source>Step %1 (&quot;%2&quot;) has no length such as &quot;10 min&quot;, &quot;1 h 30 min&quot;, &quot;90 s&quot; or &quot;2:30&quot;; leave it empty for a checklist step.</source>
        <translation>Schritt %1 („%2“) hat keine Dauer wie „10 min“, „1 h 30 min“, „90 s“ oder „2:30“; lassen Sie sie für einen Abhakschritt leer.</translation>
    </message>
    <message>
        <source>Step %1 (&quot;%2&quot;): the amount &quot;%3&quot; has no number, such as &quot;P1 buffer 250 µl&quot;.</source>
        <translation>Schritt %1 („%2“): die Menge „%3“ hat keine Zahl, etwa „P1-Puffer 250 µl“.</translation>
    </message>
    <message>
        <source>The protocol cannot be saved</source>
        <translation>Das Protokoll kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>A protocol needs at least one step: add one, or paste a step list.</source>
        <translation>Ein Protokoll braucht mindestens einen Schritt: fügen Sie einen hinzu oder fügen Sie eine Schrittliste ein.</translation>
    </message>
    <message>
        <source>The protocol you were editing was deleted; nothing was changed.</source>
        <translation>Das Protokoll, das Sie bearbeitet haben, wurde gelöscht; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>Saved &quot;%1&quot; as version %2; the earlier versions are kept.</source>
        <translation>„%1“ als Version %2 gespeichert; die früheren Versionen bleiben erhalten.</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Schritt %1</translation>
    </message>
    <message>
        <source>There is no step list to paste: write one step a line, such as &quot;Lyse 10 min&quot;.</source>
        <translation>Es gibt keine Schrittliste zum Einfügen: schreiben Sie einen Schritt je Zeile, etwa „Lyse 10 min“.</translation>
    </message>
    <message>
        <source>No steps were pasted</source>
        <translation>Es wurden keine Schritte eingefügt</translation>
    </message>
</context>
<context>
    <name>ProtocolLibrary</name>
    <message>
        <source>The protocol &quot;%1&quot; is here already with the same steps (version %2): nothing was changed.</source>
        <translation>Das Protokoll „%1“ ist mit denselben Schritten schon vorhanden (Version %2): nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The protocol &quot;%1&quot; had other steps: the import is its version %2.</source>
        <translation>Das Protokoll „%1“ hatte andere Schritte: der Import ist seine Version %2.</translation>
    </message>
    <message>
        <source>It could not be saved.</source>
        <translation>Es konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Imported the protocol &quot;%1&quot; with 1 step.</source>
        <translation>Das Protokoll „%1“ mit 1 Schritt wurde importiert.</translation>
    </message>
    <message>
        <source>Imported the protocol &quot;%1&quot; with %2 steps.</source>
        <translation>Das Protokoll „%1“ mit %2 Schritten wurde importiert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder, not a protocol file.</source>
        <translation>„%1“ ist ein Ordner, keine Protokolldatei.</translation>
    </message>
    <message>
        <source>There is no file &quot;%1&quot;.</source>
        <translation>Es gibt keine Datei „%1“.</translation>
    </message>
    <message>
        <source>Could not open &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht geöffnet werden: %2</translation>
    </message>
</context>
<context>
    <name>ProtocolRun</name>
    <message>
        <source>step %1 of %2: %3</source>
        <translation>Schritt %1 von %2: %3</translation>
    </message>
    <message>
        <source>waiting after step %1 of %2: %3</source>
        <translation>wartet nach Schritt %1 von %2: %3</translation>
    </message>
    <message>
        <source>finished</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>stopped at step %1 of %2</source>
        <translation>angehalten bei Schritt %1 von %2</translation>
    </message>
    <message>
        <source>The step &quot;%1&quot; could not be started as an experiment.</source>
        <translation>Der Schritt „%1“ konnte nicht als Experiment gestartet werden.</translation>
    </message>
    <message>
        <source>The protocol &quot;%1&quot; has no steps.</source>
        <translation>Das Protokoll „%1“ hat keine Schritte.</translation>
    </message>
    <message>
        <source>step %1 of %2 to tick off: %3</source>
        <translation>Schritt %1 von %2 zum Abhaken: %3</translation>
    </message>
</context>
<context>
    <name>ProtocolRunDialog</name>
    <message>
        <source>Run &quot;%1&quot;</source>
        <translation>„%1“ ausführen</translation>
    </message>
    <message>
        <source>A label tells this run from other runs of &quot;%1&quot;: it is part of the steps&apos; experiment names and of the journal entry.</source>
        <translation>Eine Bezeichnung unterscheidet diesen Durchlauf von anderen Durchläufen von „%1“: sie steht in den Namen der Experimente der Schritte und im Journaleintrag.</translation>
    </message>
    <message>
        <source>Run label</source>
        <translation>Bezeichnung des Durchlaufs</translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation>&amp;Bezeichnung:</translation>
    </message>
    <message>
        <source>Scale of the amounts</source>
        <translation>Faktor der Mengen</translation>
    </message>
    <message>
        <source>&amp;Scale amounts:</source>
        <translation>Mengen &amp;skalieren:</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
</context>
<context>
    <name>ProtocolRunView</name>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Durchlauf</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Stand</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Gestartet</translation>
    </message>
    <message>
        <source>Steps of the selected run</source>
        <translation>Schritte des gewählten Durchlaufs</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Amounts</source>
        <translation>Mengen</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Progress of the current step</source>
        <translation>Fortschritt des aktuellen Schritts</translation>
    </message>
    <message>
        <source>Tick</source>
        <translation>Abhaken</translation>
    </message>
    <message>
        <source>Tick off the checklist step of the selected run</source>
        <translation>Den Abhakschritt des gewählten Durchlaufs abhaken</translation>
    </message>
    <message>
        <source>ticked</source>
        <translation>abgehakt</translation>
    </message>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>running</source>
        <translation>läuft</translation>
    </message>
    <message>
        <source>%1 left of %2</source>
        <translation>noch %1 von %2</translation>
    </message>
    <message>
        <source>to tick off</source>
        <translation>abzuhaken</translation>
    </message>
    <message>
        <source>to come</source>
        <translation>folgt</translation>
    </message>
    <message>
        <source>Next: %1, when you say so (Start Next Step).</source>
        <translation>Als Nächstes: %1, wenn Sie es sagen (Nächsten Schritt starten).</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>Als Nächstes: %1</translation>
    </message>
    <message>
        <source>This is the last step.</source>
        <translation>Dies ist der letzte Schritt.</translation>
    </message>
    <message>
        <source>Stop the run?</source>
        <translation>Den Durchlauf anhalten?</translation>
    </message>
    <message>
        <source>Stop Run</source>
        <translation>Durchlauf anhalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop the run &quot;%1&quot; (%2)? It is logged in the journal as stopped; a step&apos;s experiment keeps running on the Experiments page.</source>
        <translation>Den Durchlauf „%1“ (%2) anhalten? Er wird im Journal als angehalten vermerkt; das Experiment eines Schritts läuft auf der Seite Experimente weiter.</translation>
    </message>
    <message>
        <source>Ready for the next step?</source>
        <translation>Bereit für den nächsten Schritt?</translation>
    </message>
    <message>
        <source>Start Next Step</source>
        <translation>Nächsten Schritt starten</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: step %2 of %3 is done. Start step %4, &quot;%5&quot; (%6)?</source>
        <translation>„%1“: Schritt %2 von %3 ist fertig. Schritt %4, „%5“ (%6), starten?</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: step %2 of %3, &quot;%4&quot;, is yours to do.</source>
        <translation>„%1“: Schritt %2 von %3, „%4“, ist Ihre Aufgabe.</translation>
    </message>
    <message>
        <source>Tick it off when it is done.</source>
        <translation>Haken Sie ihn ab, wenn er erledigt ist.</translation>
    </message>
    <message>
        <source>Checklist step</source>
        <translation>Abhakschritt</translation>
    </message>
</context>
<context>
    <name>ProtocolStep</name>
    <message>
        <source>checklist</source>
        <translation>abhaken</translation>
    </message>
</context>
<context>
    <name>ProtocolStore</name>
    <message>
        <source>Could not save &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>ProtocolText</name>
    <message>
        <source>A protocol has at most %1 steps.</source>
        <translation>Ein Protokoll hat höchstens %1 Schritte.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Die Datei ist leer.</translation>
    </message>
    <message>
        <source>The protocol &quot;%1&quot; has no steps: after its name, write one step a line, such as &quot;Lyse 10 min&quot;.</source>
        <translation>Das Protokoll „%1“ hat keine Schritte: schreiben Sie nach seinem Namen einen Schritt je Zeile, etwa „Lyse 10 min“.</translation>
    </message>
    <message>
        <source>The file is too large to be a protocol.</source>
        <translation>Die Datei ist zu groß für ein Protokoll.</translation>
    </message>
    <message>
        <source>The file is not valid JSON (%1 at byte %2).</source>
        <translation>Die Datei ist kein gültiges JSON (%1 bei Byte %2).</translation>
    </message>
    <message>
        <source>The file does not hold a protocol object.</source>
        <translation>Die Datei enthält kein Protokollobjekt.</translation>
    </message>
    <message>
        <source>The file is not a Corvantimble protocol (its &quot;format&quot; is not &quot;%1&quot;).</source>
        <translation>Die Datei ist kein Corvantimble-Protokoll (ihr „format“ ist nicht „%1“).</translation>
    </message>
    <message>
        <source>The protocol has no name.</source>
        <translation>Das Protokoll hat keinen Namen.</translation>
    </message>
    <message>
        <source>The protocol&apos;s project and description must be text.</source>
        <translation>Projekt und Beschreibung des Protokolls müssen Text sein.</translation>
    </message>
    <message>
        <source>The protocol has no steps.</source>
        <translation>Das Protokoll hat keine Schritte.</translation>
    </message>
    <message>
        <source>Step %1 is not an object.</source>
        <translation>Schritt %1 ist kein Objekt.</translation>
    </message>
    <message>
        <source>Step %1 has no name.</source>
        <translation>Schritt %1 hat keinen Namen.</translation>
    </message>
    <message>
        <source>Step %1 (&quot;%2&quot;) has no valid length: &quot;seconds&quot; must be a whole number from 1 to %3.</source>
        <translation>Schritt %1 („%2“) hat keine gültige Dauer: „seconds“ muss eine ganze Zahl von 1 bis %3 sein.</translation>
    </message>
    <message>
        <source>The note of step %1 must be text.</source>
        <translation>Die Notiz von Schritt %1 muss Text sein.</translation>
    </message>
    <message>
        <source>The &quot;waitForMe&quot; of step %1 must be true or false.</source>
        <translation>„waitForMe“ von Schritt %1 muss true oder false sein.</translation>
    </message>
    <message>
        <source>The file is neither a protocol&apos;s JSON nor plain UTF-8 text.</source>
        <translation>Die Datei ist weder das JSON eines Protokolls noch reiner UTF-8-Text.</translation>
    </message>
    <message>
        <source>The &quot;amounts&quot; of step %1 must be a list.</source>
        <translation>Die „amounts“ von Schritt %1 müssen eine Liste sein.</translation>
    </message>
    <message>
        <source>Amount %1 of step %2 needs a number &quot;amount&quot; (0 or more) and texts for &quot;reagent&quot;, &quot;unit&quot; and &quot;detail&quot;.</source>
        <translation>Menge %1 von Schritt %2 braucht eine Zahl „amount“ (0 oder mehr) und Texte für „reagent“, „unit“ und „detail“.</translation>
    </message>
    <message>
        <source>The file holds a JSON list; a protocol file holds one object such as {&quot;format&quot;: &quot;%1&quot;, &quot;version&quot;: %2, &quot;name&quot;: ..., &quot;steps&quot;: [...]}.</source>
        <translation>Die Datei enthält eine JSON-Liste; eine Protokolldatei enthält ein Objekt wie {&quot;format&quot;: &quot;%1&quot;, &quot;version&quot;: %2, &quot;name&quot;: ..., &quot;steps&quot;: [...]}.</translation>
    </message>
    <message>
        <source>The protocol file has a version this program does not read (it reads versions 1 and %1).</source>
        <translation>Die Protokolldatei hat eine Version, die dieses Programm nicht liest (es liest die Versionen 1 und %1).</translation>
    </message>
    <message>
        <source>it has two lengths, &quot;%1&quot; and &quot;%2&quot;: a step has one.</source>
        <translation>sie hat zwei Dauern, „%1“ und „%2“: ein Schritt hat eine.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too long: a step lasts at most %2.</source>
        <translation>„%1“ ist zu lang: ein Schritt dauert höchstens %2.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no length: a step lasts at least 1 s.</source>
        <translation>„%1“ ist keine Dauer: ein Schritt dauert mindestens 1 s.</translation>
    </message>
    <message>
        <source>it has no step name.</source>
        <translation>sie hat keinen Schrittnamen.</translation>
    </message>
    <message>
        <source>Line %1 (&quot;%2&quot;) is an amount before any step.</source>
        <translation>Zeile %1 („%2“) ist eine Menge vor jedem Schritt.</translation>
    </message>
    <message>
        <source>Line %1 (&quot;%2&quot;) is an amount without a number, such as &quot;- P1 buffer 250 µl&quot;.</source>
        <translation>Zeile %1 („%2“) ist eine Menge ohne Zahl, etwa „- P1-Puffer 250 µl“.</translation>
    </message>
    <message>
        <source>Line %1 (&quot;%2&quot;) is refused: %3</source>
        <translation>Zeile %1 („%2“) wird abgelehnt: %3</translation>
    </message>
    <message>
        <source>, then wait for me</source>
        <translation>, dann auf mich warten</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a range: write the one length the step takes.</source>
        <translation>„%1“ ist eine Spanne: schreiben Sie die eine Dauer, die der Schritt braucht.</translation>
    </message>
</context>
<context>
    <name>ProtocolsPage</name>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Protocols</source>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importieren …</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <source>Runs under way:</source>
        <translation>Laufende Durchläufe:</translation>
    </message>
    <message>
        <source>Runs under way</source>
        <translation>Laufende Durchläufe</translation>
    </message>
    <message>
        <source>Start Next Step</source>
        <translation>Nächsten Schritt starten</translation>
    </message>
    <message>
        <source>Stop Run</source>
        <translation>Durchlauf anhalten</translation>
    </message>
</context>
<context>
    <name>QuickEntryView</name>
    <message>
        <source>Quick Entry:</source>
        <translation>Schnelleintrag:</translation>
    </message>
</context>
<context>
    <name>ReminderController</name>
    <message>
        <source>Warning!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Don&apos;t Delete</source>
        <translation>Nicht löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected reminder?</source>
        <translation>Wollen Sie die ausgewählte Erinnerung wirklich löschen?</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Do you want to log the due reminder item?</source>
        <translation>Wollen Sie die fällige Erinnerung im Laborjournal festhalten?</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
</context>
<context>
    <name>ReminderDateFields</name>
    <message>
        <source>The day %1 does not exist in %2 %3, which has %4 days.</source>
        <translation>Den Tag %1 gibt es im %2 %3 nicht; der Monat hat %4 Tage.</translation>
    </message>
    <message>
        <source>%1 is empty.</source>
        <translation>%1 ist leer.</translation>
    </message>
    <message>
        <source>%1 must be a number from %2 to %3, not &quot;%4&quot;.</source>
        <translation>%1 muss eine Zahl von %2 bis %3 sein, nicht „%4“.</translation>
    </message>
    <message>
        <source>the year</source>
        <translation>das Jahr</translation>
    </message>
    <message>
        <source>the month</source>
        <translation>der Monat</translation>
    </message>
    <message>
        <source>the day</source>
        <translation>der Tag</translation>
    </message>
    <message>
        <source>the hour</source>
        <translation>die Stunde</translation>
    </message>
    <message>
        <source>the minute</source>
        <translation>die Minute</translation>
    </message>
</context>
<context>
    <name>ReminderDuePanel</name>
    <message>
        <source>Reminder</source>
        <translation>Erinnerung</translation>
    </message>
    <message>
        <source>Log in Labjournal</source>
        <translation>Im Laborjournal festhalten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Writes an entry in the Labjournal for the due reminder</source>
        <translation>Schreibt einen Eintrag ins Laborjournal für die fällige Erinnerung</translation>
    </message>
</context>
<context>
    <name>ReminderDueSheet</name>
    <message>
        <source>Project: %1</source>
        <translation>Projekt: %1</translation>
    </message>
    <message>
        <source>Reminder due</source>
        <translation>Erinnerung fällig</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Festhalten</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>Snooze 10 Minutes</source>
        <translation>10 Minuten schlummern</translation>
    </message>
    <message>
        <source>Due at %1</source>
        <translation>Fällig um %1</translation>
    </message>
    <message>
        <source>Not Repeated</source>
        <translation>Nicht wiederholt</translation>
    </message>
    <message>
        <source>Repeated </source>
        <translation>Wiederholt: </translation>
    </message>
    <message>
        <source>Snooze</source>
        <translation>Schlummern</translation>
    </message>
    <message>
        <source>5 Minutes</source>
        <translation>5 Minuten</translation>
    </message>
    <message>
        <source>10 Minutes</source>
        <translation>10 Minuten</translation>
    </message>
    <message>
        <source>30 Minutes</source>
        <translation>30 Minuten</translation>
    </message>
    <message>
        <source>1 Hour</source>
        <translation>1 Stunde</translation>
    </message>
</context>
<context>
    <name>ReminderEditor</name>
    <message>
        <source>New Reminder:</source>
        <translation>Neue Erinnerung:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projekt:</translation>
    </message>
    <message>
        <source>Due:</source>
        <translation>Fällig:</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>/</source>
        <translation>.</translation>
    </message>
    <message>
        <source>at</source>
        <translation>um</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>Repeat:</source>
        <translation>Wiederholen:</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Every 2 Days</source>
        <translation>Alle 2 Tage</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Every 2 Weeks</source>
        <translation>Alle 2 Wochen</translation>
    </message>
    <message>
        <source>Every 3 Weeks</source>
        <translation>Alle 3 Wochen</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Every 2 Months</source>
        <translation>Alle 2 Monate</translation>
    </message>
    <message>
        <source>Every 3 Months</source>
        <translation>Alle 3 Monate</translation>
    </message>
    <message>
        <source>Every 4 Months</source>
        <translation>Alle 4 Monate</translation>
    </message>
    <message>
        <source>Every 6 Months</source>
        <translation>Alle 6 Monate</translation>
    </message>
    <message>
        <source>Yearly</source>
        <translation>Jährlich</translation>
    </message>
    <message>
        <source>Log in Labjournal when due</source>
        <translation>Bei Fälligkeit im Laborjournal festhalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Festlegen</translation>
    </message>
    <message>
        <source>Reminder name</source>
        <translation>Name der Erinnerung</translation>
    </message>
    <message>
        <source>Reminder description</source>
        <translation>Beschreibung der Erinnerung</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>The project the reminder belongs to</source>
        <translation>Das Projekt, zu dem die Erinnerung gehört</translation>
    </message>
    <message>
        <source>Weekday</source>
        <translation>Wochentag</translation>
    </message>
    <message>
        <source>Day of the week the reminder is due on</source>
        <translation>Wochentag, an dem die Erinnerung fällig ist</translation>
    </message>
    <message>
        <source>Due day</source>
        <translation>Fälligkeitstag</translation>
    </message>
    <message>
        <source>Day of the month the reminder is due on</source>
        <translation>Tag des Monats, an dem die Erinnerung fällig ist</translation>
    </message>
    <message>
        <source>Due month</source>
        <translation>Fälligkeitsmonat</translation>
    </message>
    <message>
        <source>Due year</source>
        <translation>Fälligkeitsjahr</translation>
    </message>
    <message>
        <source>Due hour</source>
        <translation>Fälligkeitsstunde</translation>
    </message>
    <message>
        <source>Due minute</source>
        <translation>Fälligkeitsminute</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>How often the reminder comes back</source>
        <translation>Wie oft die Erinnerung wiederkommt</translation>
    </message>
    <message>
        <source>Writes an entry in the Labjournal when the reminder is due</source>
        <translation>Schreibt einen Eintrag ins Laborjournal, wenn die Erinnerung fällig ist</translation>
    </message>
    <message>
        <source>Edit Reminder:</source>
        <translation>Erinnerung bearbeiten:</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>This reminder was changed elsewhere. Update stores only the fields you changed here.</source>
        <translation>Diese Erinnerung wurde anderswo geändert. „Aktualisieren“ speichert nur die Felder, die Sie hier geändert haben.</translation>
    </message>
    <message>
        <source>This reminder was deleted or finished elsewhere. Update offers to set it again.</source>
        <translation>Diese Erinnerung wurde anderswo gelöscht oder erledigt. „Aktualisieren“ bietet an, sie erneut festzulegen.</translation>
    </message>
    <message>
        <source>Calendar...</source>
        <translation>Kalender …</translation>
    </message>
    <message>
        <source>Pick the day from a calendar</source>
        <translation>Den Tag aus einem Kalender wählen</translation>
    </message>
    <message>
        <source>Set Again</source>
        <translation>Erneut festlegen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>This reminder no longer exists; the changes were not stored. Set it again with your changes?</source>
        <translation>Diese Erinnerung gibt es nicht mehr; die Änderungen wurden nicht gespeichert. Mit Ihren Änderungen erneut festlegen?</translation>
    </message>
    <message>
        <source>Please select a due time in the future...</source>
        <translation>Bitte wählen Sie einen Fälligkeitszeitpunkt in der Zukunft …</translation>
    </message>
</context>
<context>
    <name>RemindersPage</name>
    <message>
        <source>Reminders</source>
        <translation>Erinnerungen</translation>
    </message>
    <message>
        <source>The reminders that are set</source>
        <translation>Die gesetzten Erinnerungen</translation>
    </message>
    <message>
        <source>Due</source>
        <translation>Fällig</translation>
    </message>
    <message>
        <source>Entered</source>
        <translation>Eingetragen</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Reminder</source>
        <translation>Erinnerung</translation>
    </message>
    <message>
        <source>Repeats</source>
        <translation>Wiederholung</translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation>Sortieren nach:</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>The order of the reminders</source>
        <translation>Die Reihenfolge der Erinnerungen</translation>
    </message>
    <message>
        <source>Due Date</source>
        <translation>Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Entry Date</source>
        <translation>Eintragsdatum</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>SecretStore</name>
    <message>
        <source>The password could not be read from the secret store: %1</source>
        <translation>Das Passwort konnte nicht aus dem Schlüsselbund gelesen werden: %1</translation>
    </message>
    <message>
        <source>The password could not be kept in the secret store: %1</source>
        <translation>Das Passwort konnte nicht im Schlüsselbund abgelegt werden: %1</translation>
    </message>
    <message>
        <source>No secret store is running, so the password cannot be kept (it is never written to a file). Start the desktop&apos;s secret store, GNOME Keyring (package gnome-keyring) or KWallet (package kwalletmanager), or log in to a desktop that runs one, and try again.</source>
        <translation>Es läuft kein Schlüsselbund, daher kann das Passwort nicht aufbewahrt werden (in eine Datei wird es nie geschrieben). Starten Sie den Schlüsselbund des Desktops, GNOME Keyring (Paket gnome-keyring) oder KWallet (Paket kwalletmanager), oder melden Sie sich an einem Desktop an, der einen ausführt, und versuchen Sie es erneut.</translation>
    </message>
</context>
<context>
    <name>SettingsWrite</name>
    <message>
        <source>the file written was incomplete (is the disk full?)</source>
        <translation>die geschriebene Datei war unvollständig (ist der Datenträger voll?)</translation>
    </message>
</context>
<context>
    <name>ShowSeconds</name>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Show Seconds</source>
        <translation>Sekunden anzeigen</translation>
    </message>
</context>
<context>
    <name>StoreFile</name>
    <message>
        <source>the file is larger than %1 MiB (%2 bytes)</source>
        <translation>die Datei ist größer als %1 MiB (%2 Bytes)</translation>
    </message>
    <message>
        <source>Could not read &quot;%1&quot; (%2). It was moved aside to &quot;%3&quot;; a new file is started.</source>
        <translation>„%1“ konnte nicht gelesen werden (%2). Die Datei wurde nach „%3“ beiseitegelegt; eine neue Datei wird begonnen.</translation>
    </message>
    <message>
        <source>Could not read &quot;%1&quot; (%2), nor move it aside. It is left untouched and changes to it are not saved.</source>
        <translation>„%1“ konnte nicht gelesen (%2) und auch nicht beiseitegelegt werden. Die Datei bleibt unverändert, und Änderungen daran werden nicht gespeichert.</translation>
    </message>
    <message>
        <source>Could not save &quot;%1&quot;: %2</source>
        <translation>„%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>the existing file could not be read and is kept as it is</source>
        <translation>die vorhandene Datei konnte nicht gelesen werden und bleibt, wie sie ist</translation>
    </message>
    <message>
        <source>cannot create the folder &quot;%1&quot;</source>
        <translation>der Ordner „%1“ kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>it was changed by another program and could not be moved aside</source>
        <translation>sie wurde von einem anderen Programm geändert und konnte nicht beiseitegelegt werden</translation>
    </message>
    <message>
        <source>&quot;%1&quot; links to &quot;%2&quot;, which is missing. The link is kept, and nothing is saved to it until its target is there.</source>
        <translation>„%1“ verweist auf „%2“, das fehlt. Die Verknüpfung bleibt erhalten, und es wird nichts darin gespeichert, bis ihr Ziel vorhanden ist.</translation>
    </message>
    <message>
        <source>it links to &quot;%1&quot;, which is missing</source>
        <translation>es verweist auf „%1“, das fehlt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed by another program while this one had changes of its own. The other version was kept as &quot;%2&quot;; this program&apos;s version was saved.</source>
        <translation>„%1“ wurde von einem anderen Programm geändert, während dieses eigene Änderungen hatte. Die andere Fassung wurde als „%2“ aufbewahrt; die Fassung dieses Programms wurde gespeichert.</translation>
    </message>
</context>
<context>
    <name>TextNumbers</name>
    <message>
        <source>%1d %2h %3m</source>
        <extracomment>A length of days, hours and minutes: &quot;0d 01h 30m&quot;</extracomment>
        <translation>%1 T %2 h %3 min</translation>
    </message>
</context>
<context>
    <name>ToDoController</name>
    <message>
        <source>Warning!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Don&apos;t Delete</source>
        <translation>Nicht löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the selected ToDo item?</source>
        <translation>Wollen Sie die ausgewählte Aufgabe wirklich löschen?</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Do you want to log the finished ToDo item?</source>
        <translation>Wollen Sie die erledigte Aufgabe im Laborjournal festhalten?</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>ToDoEditor</name>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibung:</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Priorität:</translation>
    </message>
    <message>
        <source>Highest</source>
        <translation>Höchste</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation>Niedrigste</translation>
    </message>
    <message>
        <source>Project:</source>
        <translation>Projekt:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>New ToDo item:</source>
        <translation>Neue Aufgabe:</translation>
    </message>
    <message>
        <source>To-do name</source>
        <translation>Name der Aufgabe</translation>
    </message>
    <message>
        <source>To-do description</source>
        <translation>Beschreibung der Aufgabe</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>The project the to-do item belongs to</source>
        <translation>Das Projekt, zu dem die Aufgabe gehört</translation>
    </message>
    <message>
        <source>Edit ToDo item:</source>
        <translation>Aufgabe bearbeiten:</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>Add Again</source>
        <translation>Erneut hinzufügen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>The ToDo item was deleted or finished while it was being edited. Add it again with your changes?</source>
        <translation>Die Aufgabe wurde gelöscht oder erledigt, während sie bearbeitet wurde. Mit Ihren Änderungen erneut hinzufügen?</translation>
    </message>
    <message>
        <source>This ToDo item was changed elsewhere. Update stores only the fields you changed here.</source>
        <translation>Diese Aufgabe wurde anderswo geändert. „Aktualisieren“ speichert nur die Felder, die Sie hier geändert haben.</translation>
    </message>
    <message>
        <source>This ToDo item was deleted or finished elsewhere. Update offers to add it again.</source>
        <translation>Diese Aufgabe wurde anderswo gelöscht oder erledigt. „Aktualisieren“ bietet an, sie erneut hinzuzufügen.</translation>
    </message>
</context>
<context>
    <name>ToDosPage</name>
    <message>
        <source>To Do List</source>
        <translation>Aufgabenliste</translation>
    </message>
    <message>
        <source>The to-do items</source>
        <translation>Die Aufgaben</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Entered</source>
        <translation>Eingetragen</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation>Sortieren nach:</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>The order of the To Do List</source>
        <translation>Die Reihenfolge der Aufgabenliste</translation>
    </message>
    <message>
        <source>Entry date</source>
        <translation>Eintragsdatum</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>VersionCheck</name>
    <message>
        <source>New Version: Corvantimble %1</source>
        <translation>Neue Version: Corvantimble %1</translation>
    </message>
    <message>
        <source>A new version of Corvantimble is available! Would you like to visit our web site?</source>
        <translation>Eine neue Version von Corvantimble ist verfügbar! Möchten Sie unsere Website besuchen?</translation>
    </message>
    <message>
        <source>New in this version: </source>
        <translation>Neu in dieser Version: </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Corvantimble cannot start: your home folder is unknown (HOME is not set and the user database has no home folder for you), so there is nowhere to keep your data.</source>
        <translation>Corvantimble kann nicht starten: Ihr persönlicher Ordner ist unbekannt (HOME ist nicht gesetzt, und die Benutzerdatenbank kennt keinen persönlichen Ordner für Sie), also gibt es keinen Ort für Ihre Daten.</translation>
    </message>
</context>
</TS>
