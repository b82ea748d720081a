<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de">
<context>
    <name>AlarmView</name>
    <message>
        <source>Abweichungen vom Toleranzband:</source>
        <translation>Excursions from the tolerance band:</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Größte Abweichung</source>
        <translation>Largest deviation</translation>
    </message>
    <message>
        <source>Doppelklick zeigt die Stelle im Diagramm</source>
        <translation>Double-click shows the place in the chart</translation>
    </message>
    <message>
        <source>%1 (noch außerhalb)</source>
        <translation>%1 (still outside)</translation>
    </message>
    <message>
        <source>%1 außerhalb des Toleranzbands seit %2</source>
        <translation>%1 outside the tolerance band since %2</translation>
    </message>
    <message>
        <source>%1 seit %2</source>
        <translation>%1 since %2</translation>
    </message>
    <message>
        <source>%1 Kanäle außerhalb des Toleranzbands: %2</source>
        <translation>%1 channels outside the tolerance band: %2</translation>
    </message>
</context>
<context>
    <name>AnalysisJson</name>
    <message>
        <source>Die Messung hat keinen Kanal %1 (Kanäle 0 bis %2).</source>
        <translation>The measurement has no channel %1 (channels 0 to %2).</translation>
    </message>
</context>
<context>
    <name>AnalysisView</name>
    <message>
        <source>Analyse-Kanal:</source>
        <translation>Analysis channel:</translation>
    </message>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Maximale Temperatur:</source>
        <translation>Maximum temperature:</translation>
    </message>
    <message>
        <source>Maximale pos. Steigung:</source>
        <translation>Steepest rise:</translation>
    </message>
    <message>
        <source>Maximale neg. Steigung:</source>
        <translation>Steepest fall:</translation>
    </message>
    <message>
        <source>Temperaturbereiche:</source>
        <translation>Temperature ranges:</translation>
    </message>
</context>
<context>
    <name>BiffWorksheet</name>
    <message>
        <source>Die Messung hat %1 Zeilen; ein .xls-Arbeitsblatt fasst höchstens %2 Datenzeilen.</source>
        <translation>The measurement has %1 rows; an .xls worksheet holds at most %2 data rows.</translation>
    </message>
    <message>
        <source>Die Messung braucht %1 Spalten; ein .xls-Arbeitsblatt fasst höchstens %2.</source>
        <translation>The measurement needs %1 columns; an .xls worksheet holds at most %2.</translation>
    </message>
</context>
<context>
    <name>BusyProgress</name>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ChannelStatistics</name>
    <message>
        <source>%1: min. %2 °C (%3 s), max. %4 °C (%5 s), Mittel %6 °C, Standardabw. %7 K, MKT %8 °C</source>
        <translation>%1: min. %2 °C (%3 s), max. %4 °C (%5 s), mean %6 °C, std. dev. %7 K, MKT %8 °C</translation>
    </message>
    <message>
        <source>; im Band %1 s, darüber %2 s, darunter %3 s, %4 Abweichungen (%5 s)</source>
        <translation>; inside the band %1 s, above %2 s, below %3 s, %4 excursions (%5 s)</translation>
    </message>
</context>
<context>
    <name>ChartPicture</name>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <source>Temperatur [°C]</source>
        <translation>Temperature [°C]</translation>
    </message>
</context>
<context>
    <name>ChartView</name>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <source>Temperatur [°C]</source>
        <translation>Temperature [°C]</translation>
    </message>
    <message>
        <source>Legende:</source>
        <translation>Legend:</translation>
    </message>
    <message>
        <source>10 sek.</source>
        <translation>10 sec.</translation>
    </message>
    <message>
        <source>5 min.</source>
        <translation>5 min.</translation>
    </message>
    <message>
        <source>Temp. beginnt  bei  0 °C</source>
        <translation>Temp. starts at 0 °C</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Farbe ändern</source>
        <translation>Change Color</translation>
    </message>
    <message>
        <source>Messreihe löschen</source>
        <translation>Delete Curve</translation>
    </message>
    <message>
        <source>Vergleichen mit…</source>
        <translation>Compare with…</translation>
    </message>
    <message>
        <source>Zeitfenster: [%1 s]</source>
        <translation>Time window: [%1 s]</translation>
    </message>
    <message>
        <source>Die Messung &quot;%1&quot; enthält keine Werte, die verglichen werden könnten.</source>
        <translation>The measurement &quot;%1&quot; holds no values that could be compared.</translation>
    </message>
    <message>
        <source>Die gewählten Marker gibt es nicht mehr.</source>
        <translation>The chosen markers no longer exist.</translation>
    </message>
    <message>
        <source>Vergleich mit %1, um %2 s verschoben</source>
        <translation>Compared with %1, shifted by %2 s</translation>
    </message>
    <message>
        <source>Vergleich entfernen</source>
        <translation>Remove comparison</translation>
    </message>
</context>
<context>
    <name>CodePageLoss</name>
    <message>
        <source>Messungsname</source>
        <translation>Measurement name</translation>
    </message>
    <message>
        <source>Gemessen durch</source>
        <translation>Measured by</translation>
    </message>
    <message>
        <source>Messungsbeschreibung</source>
        <translation>Measurement description</translation>
    </message>
    <message>
        <source>Kanal %1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>Marker %1</source>
        <translation>Marker %1</translation>
    </message>
    <message>
        <source>Die Datei speichert Texte im Zeichensatz Windows-1252. Diese Zeichen sind darin nicht enthalten und werden zu „?“: %1 (in: %2).</source>
        <translation>The file keeps texts in the Windows-1252 character set. These characters are not in it and become &quot;?&quot;: %1 (in: %2).</translation>
    </message>
    <message>
        <source>Die Kanalnamen „%1“ und „%2“ würden in der Datei beide zu „%3“.</source>
        <translation>The channel names &quot;%1&quot; and &quot;%2&quot; would both become &quot;%3&quot; in the file.</translation>
    </message>
    <message>
        <source>Bitte benennen Sie einen der beiden Kanäle um; es wurde nichts gespeichert.</source>
        <translation>Please rename one of the two channels; nothing was saved.</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Trotzdem speichern?</source>
        <translation>Save all the same?</translation>
    </message>
</context>
<context>
    <name>CursorView</name>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Keine Beschriftung</source>
        <translation>No labels</translation>
    </message>
    <message>
        <source>Beschriftung oben</source>
        <translation>Labels above</translation>
    </message>
    <message>
        <source>Beschriftung links</source>
        <translation>Labels on the left</translation>
    </message>
    <message>
        <source>Zweiter Cursor</source>
        <translation>Second cursor</translation>
    </message>
    <message>
        <source>Temperaturcursor</source>
        <translation>Temperature cursor</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Cursor 1</source>
        <translation>Cursor 1</translation>
    </message>
    <message>
        <source>Cursor 2</source>
        <translation>Cursor 2</translation>
    </message>
    <message>
        <source>ΔT</source>
        <translation>ΔT</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Mittel</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>°C/min</source>
        <translation>°C/min</translation>
    </message>
    <message>
        <source>Cursor 1: %1    Cursor 2: %2    Δt = %3</source>
        <translation>Cursor 1: %1    Cursor 2: %2    Δt = %3</translation>
    </message>
</context>
<context>
    <name>DeviceFunctions</name>
    <message>
        <source>Datei %1 nicht gefunden</source>
        <translation>File %1 not found</translation>
    </message>
    <message>
        <source>Verify Error :%1
</source>
        <translation>Verify Error :%1
</translation>
    </message>
    <message>
        <source>Datei %1 ist größer als der Gerätespeicher (%2 Bytes)</source>
        <translation>File %1 is larger than the device memory (%2 bytes)</translation>
    </message>
    <message>
        <source>Download OK
</source>
        <translation>Download OK
</translation>
    </message>
    <message>
        <source>Download Verify Error :%1
</source>
        <translation>Download Verify Error :%1
</translation>
    </message>
    <message>
        <source>Datei %1 enthält keine Daten</source>
        <translation>File %1 contains no data</translation>
    </message>
</context>
<context>
    <name>DevicePreparation</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Es wurde nichts in das Zolt übertragen.</source>
        <translation>Nothing was transferred to the Zolt.</translation>
    </message>
    <message>
        <source>Die Initialisierungswerte konnten nicht in das USB-Zolt übertragen werden.
Überprüfen Sie die Verbindung und bereiten Sie die Messung erneut vor.</source>
        <translation>The initialisation values could not be transferred to the USB-Zolt.
Check the connection and prepare the measurement again.</translation>
    </message>
    <message>
        <source>Das USB-Zolt 318.14 unterstützt im Speicherbetrieb nur Messintervalle, die ein ganzzahliges Vielfaches von 0,5 s bilden.
Das Messintervall wird deshalb auf %1 s gesetzt.</source>
        <translation>In memory mode the USB-Zolt 318.14 supports only measurement intervals that are a whole multiple of 0.5 s.
The measurement interval is therefore set to %1 s.</translation>
    </message>
    <message>
        <source>Die Initialisierungswerte wurden in das USB-Zolt übertragen. Sie können das Zolt jetzt entfernen.</source>
        <translation>The initialisation values have been transferred to the USB-Zolt. You can now remove the Zolt.</translation>
    </message>
    <message>
        <source>Das serielle Zolt kann nur mit einer Start-Temperatur vorbereitet werden, nicht mit einer Uhrzeit.
</source>
        <translation>The serial Zolt can only be prepared with a start temperature, not with a time of day.
</translation>
    </message>
    <message>
        <source>Messung wird vorbereitet</source>
        <translation>Preparing the measurement</translation>
    </message>
    <message>
        <source>Der Trigger ist nicht vollständig in das Zolt geschrieben; bereiten Sie die Messung erneut vor.</source>
        <translation>The trigger has not been written into the Zolt completely; prepare the measurement again.</translation>
    </message>
    <message>
        <source>Die Vorbereitung wurde abgebrochen.
</source>
        <translation>The preparation was cancelled.
</translation>
    </message>
    <message>
        <source>Das Zolt hat den Befehl &quot;%1&quot; nicht bestätigt.
</source>
        <translation>The Zolt did not confirm the command &quot;%1&quot;.
</translation>
    </message>
    <message>
        <source>Der Trigger wurde in das serielle Zolt geschrieben. Bitte schalten Sie das Zolt jetzt aus.</source>
        <translation>The trigger has been written into the serial Zolt. Please switch the Zolt off now.</translation>
    </message>
    <message>
        <source>Info über Zolt</source>
        <translation>About the Zolt</translation>
    </message>
    <message>
        <source>Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!</source>
        <translation>A memory measurement is not supported by the selected Zolt type!</translation>
    </message>
    <message>
        <source>Das USB-Zolt kann nur mit einer Start-Temperatur vorbereitet werden.</source>
        <translation>The USB-Zolt can only be prepared with a start temperature.</translation>
    </message>
    <message>
        <source>Messung kann nicht gestartet werden, da ein ungültiger Zolt-Typ ausgewählt ist!</source>
        <translation>The measurement cannot be started because an invalid Zolt type is selected!</translation>
    </message>
    <message>
        <source>Der Status kann nicht abgefragt werden, solange das Zolt online misst. Stoppen Sie zuerst die Messung.</source>
        <translation>The status cannot be queried while the Zolt is measuring online. Stop the measurement first.</translation>
    </message>
    <message>
        <source>Das Zolt kann nicht vorbereitet werden, solange es online misst. Stoppen Sie zuerst die Messung.
</source>
        <translation>The Zolt cannot be prepared while it is measuring online. Stop the measurement first.
</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>ExcursionTexts</name>
    <message>
        <source>%1 °C über dem Band</source>
        <translation>%1 °C above the band</translation>
    </message>
    <message>
        <source>%1 °C unter dem Band</source>
        <translation>%1 °C below the band</translation>
    </message>
    <message>
        <source>%1 (noch außerhalb)</source>
        <translation>%1 (still outside)</translation>
    </message>
    <message>
        <source>%1: %2 bis %3, %4</source>
        <translation>%1: %2 to %3, %4</translation>
    </message>
</context>
<context>
    <name>InfoView</name>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Datum Messung:</source>
        <translation>Measurement date:</translation>
    </message>
    <message>
        <source>Messungsstart:</source>
        <translation>Measurement start:</translation>
    </message>
    <message>
        <source>Messungsname:</source>
        <translation>Measurement name:</translation>
    </message>
    <message>
        <source>Gemessen durch:</source>
        <translation>Measured by:</translation>
    </message>
    <message>
        <source>Messungsbeschreibung:</source>
        <translation>Measurement description:</translation>
    </message>
    <message>
        <source>Messung schützen</source>
        <translation>Protect Measurement</translation>
    </message>
    <message>
        <source>Vorlage bearbeiten</source>
        <translation>Edit list</translation>
    </message>
    <message>
        <source>%1 (nach der Uhr des Zolt)</source>
        <translation>%1 (by the Zolt&apos;s clock)</translation>
    </message>
    <message>
        <source>Das Zolt zeichnet bis zum Auslesen auf: Seine Uhr beim Auslesen, zurückgerechnet um die Dauer der Aufzeichnung, ist ihr Beginn (auf ein Messintervall genau).</source>
        <translation>The Zolt records until it is read out: its clock at the read-out, less the length of the recording, is when the recording began (to within one interval).</translation>
    </message>
    <message>
        <source>%1 (Zeitpunkt des Auslesens)</source>
        <translation>%1 (time of the read-out)</translation>
    </message>
    <message>
        <source>Wann die Aufzeichnung begann, kann dieses Zolt nicht sagen. Datum und Uhrzeit sind die des Auslesens; die Zeiten der Messwerte zählen ab dem Beginn der Aufzeichnung.</source>
        <translation>This Zolt cannot tell when the recording began. Date and time are those of the read-out; the values&apos; times count from the beginning of the recording.</translation>
    </message>
    <message>
        <source>Statistik:</source>
        <translation>Statistics:</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Mittelwert</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>Standardabweichung</source>
        <translation>Standard deviation</translation>
    </message>
    <message>
        <source>MKT</source>
        <translation>MKT</translation>
    </message>
    <message>
        <source>im Band</source>
        <translation>inside the band</translation>
    </message>
    <message>
        <source>darüber</source>
        <translation>above</translation>
    </message>
    <message>
        <source>darunter</source>
        <translation>below</translation>
    </message>
    <message>
        <source>Abweichungen</source>
        <translation>Excursions</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 bei %2</source>
        <translation>%1 at %2</translation>
    </message>
    <message>
        <source>%1 K</source>
        <translation>%1 K</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>InputPrompts</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Ungültige Fließkommazahl eingegeben!</source>
        <translation>Invalid floating-point number entered!</translation>
    </message>
    <message>
        <source>Wenn Sie dieses Fenster schließen, gehen Ihre Änderungen verloren.
Wollen Sie dennoch fortfahren und Ihre Änderungen verwerfen?</source>
        <translation>If you close this window, your changes will be lost.
Do you want to continue anyway and discard your changes?</translation>
    </message>
</context>
<context>
    <name>IntelHex</name>
    <message>
        <source>Datei %1, Zeile %2: kein gültiger Intel-HEX-Datensatz</source>
        <translation>File %1, line %2: not a valid Intel HEX record</translation>
    </message>
    <message>
        <source>Datei %1, Zeile %2: Prüfsumme falsch</source>
        <translation>File %1, line %2: wrong checksum</translation>
    </message>
    <message>
        <source>Datei %1, Zeile %2: Adresse %3 liegt außerhalb des Gerätespeichers (0000 bis %4)</source>
        <translation>File %1, line %2: address %3 lies outside the device memory (0000 to %4)</translation>
    </message>
    <message>
        <source>Datei %1, Zeile %2: Adresse liegt außerhalb des Gerätespeichers</source>
        <translation>File %1, line %2: address lies outside the device memory</translation>
    </message>
    <message>
        <source>Datei %1 endet ohne Ende-Datensatz</source>
        <translation>File %1 ends without an end-of-file record</translation>
    </message>
</context>
<context>
    <name>Languages</name>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Bitte wählen Sie die Sprache der Benutzeroberfläche:</source>
        <translation>Please choose the language of the user interface:</translation>
    </message>
</context>
<context>
    <name>MarkerListModel</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Nr.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <source>Bezeichnung</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>MarkerView</name>
    <message>
        <source>Marker ein/ausblenden</source>
        <translation>Show/hide markers</translation>
    </message>
    <message>
        <source>Marker bearbeiten</source>
        <translation>Edit markers</translation>
    </message>
    <message>
        <source>Unbenannt</source>
        <translation>Unnamed</translation>
    </message>
    <message>
        <source>Eine Messung kann höchstens %1 Marker haben.</source>
        <translation>A measurement can have at most %1 markers.</translation>
    </message>
</context>
<context>
    <name>MasterPassword</name>
    <message>
        <source>Das Hauptpasswort kann nur mit Administratorrechten geändert werden.</source>
        <translation>The master password can only be changed with administrator rights.</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
</context>
<context>
    <name>MeasurementProtection</name>
    <message>
        <source>Passwort eingeben</source>
        <translation>Enter Password</translation>
    </message>
    <message>
        <source>Bitte Master-Passwort eingeben:</source>
        <translation>Please enter the master password:</translation>
    </message>
    <message>
        <source>Bitte geben Sie ein neues Passwort für die Messung ein:</source>
        <translation>Please enter a new password for the measurement:</translation>
    </message>
    <message>
        <source>Wollen Sie die markierte Messreihe wirklich löschen?</source>
        <translation>Do you really want to delete the selected curve?</translation>
    </message>
    <message>
        <source>Bitte geben Sie das gültige Passwort ein:</source>
        <translation>Please enter the correct password:</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Das alte Hauptkennwort ist nicht korrekt!</source>
        <translation>The old master password is not correct!</translation>
    </message>
    <message>
        <source>Die beiden eingegebenen neuen Passwörter stimmen nicht überein!</source>
        <translation>The two new passwords you entered do not match!</translation>
    </message>
    <message>
        <source>Das Hauptkennwort wurde erfolgreich geändert!</source>
        <translation>The master password has been changed successfully!</translation>
    </message>
    <message>
        <source>Bitte bestätigen Sie das neue Passwort:</source>
        <translation>Please confirm the new password:</translation>
    </message>
    <message>
        <source>Die beiden eingegebenen Passwörter stimmen nicht überein!</source>
        <translation>The two passwords entered do not match!</translation>
    </message>
</context>
<context>
    <name>MeasurementSettings</name>
    <message>
        <source>Für eine Messung ohne Ende kreuzen Sie &quot;Dauermessung&quot; an.</source>
        <translation>For a measurement without an end, tick &quot;Continuous measurement&quot;.</translation>
    </message>
</context>
<context>
    <name>MeasurementTable</name>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <source>Referenz oben [°C]</source>
        <translation>Reference upper [°C]</translation>
    </message>
    <message>
        <source>Referenz unten [°C]</source>
        <translation>Reference lower [°C]</translation>
    </message>
</context>
<context>
    <name>MessungJson</name>
    <message>
        <source>&quot;%1&quot; muss eine ganze Zahl von %2 bis %3 sein.</source>
        <translation>&quot;%1&quot; must be an integer from %2 to %3.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; muss ein Text sein.</source>
        <translation>&quot;%1&quot; must be a string.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; muss eine Liste sein.</source>
        <translation>&quot;%1&quot; must be an array.</translation>
    </message>
    <message>
        <source>Kein gültiges JSON (Zeichen %1): %2</source>
        <translation>Not valid JSON (character %1): %2</translation>
    </message>
    <message>
        <source>Das JSON muss ein Objekt sein.</source>
        <translation>The JSON must be an object.</translation>
    </message>
    <message>
        <source>Die Messung ist geschützt; ihr Passwort steht nicht im JSON.</source>
        <translation>The measurement is protected; its password is not in the JSON.</translation>
    </message>
    <message>
        <source>&quot;StartTime&quot; ist kein Datum nach ISO 8601.</source>
        <translation>&quot;StartTime&quot; is not an ISO 8601 date.</translation>
    </message>
    <message>
        <source>&quot;StartTimeOle&quot; oder &quot;StartTime&quot; fehlt.</source>
        <translation>&quot;StartTimeOle&quot; or &quot;StartTime&quot; is missing.</translation>
    </message>
    <message>
        <source>Mehr als %1 Kanäle.</source>
        <translation>More than %1 channels.</translation>
    </message>
    <message>
        <source>Mehr als %1 Markierungen.</source>
        <translation>More than %1 markers.</translation>
    </message>
    <message>
        <source>Die Anzahl der Kanäle wurde nicht geändert.</source>
        <translation>The number of channels was not changed.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; muss ein Objekt sein.</source>
        <translation>&quot;%1&quot; must be an object.</translation>
    </message>
    <message>
        <source>&quot;Rows[%1]&quot; muss eine Liste aus %2 Zahlen sein (Zeit und ein Wert je Kanal).</source>
        <translation>&quot;Rows[%1]&quot; must be an array of %2 numbers (the time and one value per channel).</translation>
    </message>
</context>
<context>
    <name>MqttPublisher</name>
    <message>
        <source>Die MQTT-Verbindung kann nicht angelegt werden.</source>
        <translation>The MQTT connection cannot be created.</translation>
    </message>
    <message>
        <source>Die Zertifikatsdatei &quot;%1&quot; kann nicht gelesen werden.</source>
        <translation>The certificate file &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>TLS kann nicht eingerichtet werden: %1</source>
        <translation>TLS cannot be set up: %1</translation>
    </message>
    <message>
        <source>Der MQTT-Broker %1:%2 kann nicht angesprochen werden: %3</source>
        <translation>The MQTT broker %1:%2 cannot be addressed: %3</translation>
    </message>
    <message>
        <source>Der MQTT-Broker %1:%2 ist nicht erreichbar.</source>
        <translation>The MQTT broker %1:%2 cannot be reached.</translation>
    </message>
    <message>
        <source>Der MQTT-Broker lehnt die Verbindung ab: %1</source>
        <translation>The MQTT broker refuses the connection: %1</translation>
    </message>
    <message>
        <source>Die Verbindung zum MQTT-Broker ist unterbrochen.</source>
        <translation>The connection to the MQTT broker is broken.</translation>
    </message>
</context>
<context>
    <name>NumberInput</name>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist hier keine gültige Zahl. Erlaubt sind ganze Zahlen von %2 bis %3.</source>
        <translation>&quot;%1&quot; is no valid number here. Allowed are whole numbers from %2 to %3.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist hier keine gültige Zahl. Erlaubt sind Zahlen von %2 bis %3.</source>
        <translation>&quot;%1&quot; is no valid number here. Allowed are numbers from %2 to %3.</translation>
    </message>
</context>
<context>
    <name>RangeEditor</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Es gibt bereits einen Temperaturbereich &quot;%1&quot;.<byte value="xd"/>Eine Analysedefinition kann jeden Namen nur einmal speichern; bitte wählen Sie einen anderen Namen.</source>
        <translation>There is already a temperature range &quot;%1&quot;.<byte value="xd"/>An analysis definition can store each name only once; please choose another name.</translation>
    </message>
    <message>
        <source>Unbenannt</source>
        <translation>Unnamed</translation>
    </message>
</context>
<context>
    <name>RecoveryJournal</name>
    <message>
        <source>Der Ordner &quot;%1&quot; kann nicht angelegt werden.</source>
        <translation>The folder &quot;%1&quot; cannot be created.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht angelegt werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be created: %2</translation>
    </message>
    <message>
        <source>Im Ordner &quot;%1&quot; kann keine Datei angelegt werden.</source>
        <translation>No file can be created in the folder &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht geöffnet werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be opened: %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; ist noch in einem laufenden Programm geöffnet.</source>
        <translation>The file &quot;%1&quot; is still open in a running program.</translation>
    </message>
    <message>
        <source>In die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>Die Datei ist keine Wiederherstellungsdatei.</source>
        <translation>The file is not a recovery file.</translation>
    </message>
    <message>
        <source>Die Wiederherstellungsdatei enthält keine Messung.</source>
        <translation>The recovery file holds no measurement.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht auf den Datenträger geschrieben werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be written to the disk: %2</translation>
    </message>
    <message>
        <source>Der Kopf der Wiederherstellungsdatei ist beschädigt.</source>
        <translation>The header of the recovery file is damaged.</translation>
    </message>
    <message>
        <source>Die Wiederherstellungsdatei &quot;%1&quot; ist beschädigt (Byte %2): %3 Datensätze sind verloren. Die %4 unbeschädigten Zeilen davor und danach sind gerettet.</source>
        <translation>The recovery file &quot;%1&quot; is damaged (byte %2): %3 records are lost. The %4 undamaged rows before and after the damage are rescued.</translation>
    </message>
</context>
<context>
    <name>RefGridModel</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <source>Temperatur [°C]</source>
        <translation>Temperature [°C]</translation>
    </message>
    <message>
        <source>Delta positiv [°C]</source>
        <translation>Tolerance above [°C]</translation>
    </message>
    <message>
        <source>Delta negativ [°C]</source>
        <translation>Tolerance below [°C]</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>LLForms/Default.lst</source>
        <translation>LLForms/en/Default.lst</translation>
    </message>
    <message>
        <source>LLForms/DefaultGraph.crd</source>
        <translation>LLForms/en/DefaultGraph.crd</translation>
    </message>
</context>
<context>
    <name>ReportDesigner</name>
    <message>
        <source>Druckformular-Designer - %1</source>
        <translation>Print form designer - %1</translation>
    </message>
    <message>
        <source>Felder: {{Messung_Titel}}, {{Kanal_1_Name}}, {{#Kanal_1_Aktiv}}...{{/Kanal_1_Aktiv}}, {{#Sekunden}}{{Daten_Zeit}}{{/Sekunden}}, {{#Grad}}{{Daten_Wert_Kanal1}}{{/Grad}}, {{{Graph_Legende}}}, &lt;img src=&quot;{{Graph_Bitmap}}&quot;&gt;, {{Seite}}</source>
        <translation>Tags: {{Messung_Titel}}, {{Kanal_1_Name}}, {{#Kanal_1_Aktiv}}...{{/Kanal_1_Aktiv}}, {{#Sekunden}}{{Daten_Zeit}}{{/Sekunden}}, {{#Grad}}{{Daten_Wert_Kanal1}}{{/Grad}}, {{{Graph_Legende}}}, &lt;img src=&quot;{{Graph_Bitmap}}&quot;&gt;, {{Seite}}</translation>
    </message>
    <message>
        <source>&amp;Speichern</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>S&amp;chließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Die Vorlage &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>The template &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>Die Vorlage &quot;%1&quot; kann nicht gespeichert werden: %2</source>
        <translation>The template &quot;%1&quot; cannot be saved: %2</translation>
    </message>
    <message>
        <source>Unbekannte Felder, sie bleiben leer: %1</source>
        <translation>Unknown fields, they stay empty: %1</translation>
    </message>
    <message>
        <source>Speichern &amp;unter...</source>
        <translation>Save &amp;as...</translation>
    </message>
    <message>
        <source>Die installierte Vorlage bleibt unverändert. Ihre Änderungen stehen in &quot;%1&quot;; diese Vorlage wird ab jetzt an ihrer Stelle verwendet.</source>
        <translation>The installed template stays unchanged. Your changes are in &quot;%1&quot;; this template is used in its place from now on.</translation>
    </message>
    <message>
        <source>Listenvorlage (*.lst);;Alle Dateien (*)</source>
        <translation>List template (*.lst);;All files (*)</translation>
    </message>
    <message>
        <source>Formularvorlage (*.crd);;Alle Dateien (*)</source>
        <translation>Form template (*.crd);;All files (*)</translation>
    </message>
    <message>
        <source>Vorlage speichern unter</source>
        <translation>Save template as</translation>
    </message>
</context>
<context>
    <name>ReportEngine</name>
    <message>
        <source>Die Vorlage &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>The template &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>Eine Listenvorlage braucht die Teile &quot;tablehead&quot; und &quot;row&quot;.</source>
        <translation>A list template needs the parts &quot;tablehead&quot; and &quot;row&quot;.</translation>
    </message>
    <message>
        <source>Die Vorlage &quot;%1&quot; ist fehlerhaft: %2</source>
        <translation>The template &quot;%1&quot; is faulty: %2</translation>
    </message>
</context>
<context>
    <name>ReportError</name>
    <message>
        <source>Fehler beim Drucken</source>
        <translation>Printing Error</translation>
    </message>
    <message>
        <source>Fehler beim Drucken. LL-Fehlercode=%1 (%2). </source>
        <translation>Error while printing. LL error code=%1 (%2). </translation>
    </message>
</context>
<context>
    <name>ReportPreviewDialog</name>
    <message>
        <source>Listenvorlage (*.lst);;Alle Dateien (*)</source>
        <translation>List template (*.lst);;All files (*)</translation>
    </message>
    <message>
        <source>Formularvorlage (*.crd);;Alle Dateien (*)</source>
        <translation>Form template (*.crd);;All files (*)</translation>
    </message>
    <message>
        <source>Druckvorlage auswählen</source>
        <translation>Select print template</translation>
    </message>
    <message>
        <source>Druckvorschau</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>  Seite %1 von %2  </source>
        <translation>  Page %1 of %2  </translation>
    </message>
    <message>
        <source>Erste Seite</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>Vorige Seite</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Nächste Seite</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Letzte Seite</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>Vergrößern</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Verkleinern</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Seitenbreite</source>
        <translation>Page width</translation>
    </message>
    <message>
        <source>Ganze Seite</source>
        <translation>Whole page</translation>
    </message>
    <message>
        <source>Drucken...</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>Drucken als PDF...</source>
        <translation>Print as PDF...</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Drucken als PDF</source>
        <translation>Print as PDF</translation>
    </message>
    <message>
        <source>PDF-Datei (*.pdf)</source>
        <translation>PDF file (*.pdf)</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden.</source>
        <translation>The file &quot;%1&quot; cannot be written.</translation>
    </message>
    <message>
        <source>Druck-Konfiguration</source>
        <translation>Print configuration</translation>
    </message>
</context>
<context>
    <name>ReportTemplate</name>
    <message>
        <source>Der Teil &quot;%1&quot; steht zweimal in der Vorlage.</source>
        <translation>The part &quot;%1&quot; appears twice in the template.</translation>
    </message>
    <message>
        <source>Unbekannter Teil &quot;%1&quot; in der Vorlage.</source>
        <translation>Unknown part &quot;%1&quot; in the template.</translation>
    </message>
    <message>
        <source>Die Vorlage hat keine Teile (Zeilen &quot;&lt;!--@header--&gt;&quot; usw.).</source>
        <translation>The template has no parts (lines &quot;&lt;!--@header--&gt;&quot; etc.).</translation>
    </message>
    <message>
        <source>Die Teile &quot;tablehead&quot; und &quot;row&quot; gehören zusammen.</source>
        <translation>The parts &quot;tablehead&quot; and &quot;row&quot; belong together.</translation>
    </message>
    <message>
        <source>Teil &quot;%1&quot;: %2</source>
        <translation>Part &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Das Feld bei Zeichen %1 wird nicht mit &quot;}}&quot; geschlossen.</source>
        <translation>The tag at character %1 is not closed with &quot;}}&quot;.</translation>
    </message>
    <message>
        <source>Ungültige Angabe der Begrenzer bei Zeichen %1.</source>
        <translation>Invalid change of delimiters at character %1.</translation>
    </message>
    <message>
        <source>Der Abschnitt &quot;%1&quot; wird bei Zeichen %2 geschlossen, aber nirgends geöffnet.</source>
        <translation>The section &quot;%1&quot; is closed at character %2 but never opened.</translation>
    </message>
    <message>
        <source>Der Abschnitt &quot;%1&quot; bei Zeichen %2 wird nicht geschlossen (&quot;{{/%1}}&quot; fehlt).</source>
        <translation>The section &quot;%1&quot; at character %2 is not closed (&quot;{{/%1}}&quot; is missing).</translation>
    </message>
</context>
<context>
    <name>SpreadsheetExport</name>
    <message>
        <source>Excel-Dateien (*.xls)|*.xls</source>
        <translation>Excel files (*.xls)|*.xls</translation>
    </message>
    <message>
        <source>Excel 2007-Arbeitsmappen (*.xlsx)|*.xlsx</source>
        <translation>Excel 2007 workbooks (*.xlsx)|*.xlsx</translation>
    </message>
    <message>
        <source>CSV-Dateien (*.csv)|*.csv</source>
        <translation>CSV files (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden: %2</source>
        <translation>The file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>Die Messung hat %1 Zeilen; ein Excel 2007-Arbeitsblatt fasst höchstens %2 Datenzeilen.</source>
        <translation>The measurement has %1 rows; an Excel 2007 worksheet holds at most %2 data rows.</translation>
    </message>
    <message>
        <source>Messwerte</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>Angaben</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Marker [s]</source>
        <translation>Marker [s]</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Kein Speicher für die Arbeitsmappe.</source>
        <translation>No memory for the workbook.</translation>
    </message>
    <message>
        <source>Statistik</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Minimum [°C]</source>
        <translation>Minimum [°C]</translation>
    </message>
    <message>
        <source>bei [s]</source>
        <translation>at [s]</translation>
    </message>
    <message>
        <source>Maximum [°C]</source>
        <translation>Maximum [°C]</translation>
    </message>
    <message>
        <source>Mittelwert [°C]</source>
        <translation>Mean [°C]</translation>
    </message>
    <message>
        <source>Standardabweichung [K]</source>
        <translation>Standard deviation [K]</translation>
    </message>
    <message>
        <source>MKT [°C]</source>
        <translation>MKT [°C]</translation>
    </message>
    <message>
        <source>im Band [s]</source>
        <translation>inside the band [s]</translation>
    </message>
    <message>
        <source>darüber [s]</source>
        <translation>above [s]</translation>
    </message>
    <message>
        <source>darunter [s]</source>
        <translation>below [s]</translation>
    </message>
    <message>
        <source>Abweichungen</source>
        <translation>Excursions</translation>
    </message>
    <message>
        <source>Abweichungen [s]</source>
        <translation>Excursions [s]</translation>
    </message>
</context>
<context>
    <name>Station</name>
    <message>
        <source>Der Ordner &quot;%1&quot; kann nicht beschrieben werden.</source>
        <translation>The folder &quot;%1&quot; cannot be written.</translation>
    </message>
    <message>
        <source>Die Referenz &quot;%1&quot; kann nicht geladen werden.</source>
        <translation>The reference &quot;%1&quot; cannot be loaded.</translation>
    </message>
    <message>
        <source>MQTT: verbunden mit %1:%2.</source>
        <translation>MQTT: connected to %1:%2.</translation>
    </message>
    <message>
        <source>MQTT: %1</source>
        <translation>MQTT: %1</translation>
    </message>
    <message>
        <source>Datenbank: verbunden.</source>
        <translation>Database: connected.</translation>
    </message>
    <message>
        <source>Datenbank: %1</source>
        <translation>Database: %1</translation>
    </message>
    <message>
        <source>Station %1, Logger %2</source>
        <translation>Station %1, logger %2</translation>
    </message>
    <message>
        <source>Der Logger &quot;%1&quot; startet nicht: %2</source>
        <translation>The logger &quot;%1&quot; does not start: %2</translation>
    </message>
    <message>
        <source>Lauf %1 begonnen.</source>
        <translation>Run %1 begun.</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>begin</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>end</translation>
    </message>
    <message>
        <source>%1 Zeilen in &quot;%2&quot; gespeichert.</source>
        <translation>%1 rows saved in &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; kann nicht geschrieben werden; die Messwerte bleiben im Journal.</source>
        <translation>&quot;%1&quot; cannot be written; the values stay in the journal.</translation>
    </message>
    <message>
        <source>Der Logger &quot;%1&quot; misst nicht mehr; neuer Versuch in %2 s.</source>
        <translation>The logger &quot;%1&quot; no longer measures; trying again in %2 s.</translation>
    </message>
    <message>
        <source>Das Journal &quot;%1&quot; ist unlesbar: %2</source>
        <translation>The journal &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; kann nicht geschrieben werden; das Journal &quot;%2&quot; bleibt.</source>
        <translation>&quot;%1&quot; cannot be written; the journal &quot;%2&quot; stays.</translation>
    </message>
    <message>
        <source>%1 Zeilen aus dem Journal in &quot;%2&quot; gerettet.</source>
        <translation>%1 rows rescued from the journal into &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; des Laufs fehlt oder ist unlesbar; er wird nicht nachgeliefert.</source>
        <translation>The run&apos;s file &quot;%1&quot; is missing or unreadable; it is not delivered later.</translation>
    </message>
    <message>
        <source>Lauf %1 wird nachgeliefert.</source>
        <translation>Run %1 is being delivered late.</translation>
    </message>
    <message>
        <source>%1 Zeilen</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>MQTT verbunden</source>
        <translation>MQTT connected</translation>
    </message>
    <message>
        <source>MQTT getrennt</source>
        <translation>MQTT disconnected</translation>
    </message>
    <message>
        <source>Datenbank verbunden</source>
        <translation>database connected</translation>
    </message>
    <message>
        <source>Datenbank getrennt</source>
        <translation>database disconnected</translation>
    </message>
    <message>
        <source>Alarm %1: %2 bei %3 ms, %4 °C</source>
        <translation>Alarm %1: %2 at %3 ms, %4 °C</translation>
    </message>
    <message>
        <source>[mqtt] host %1, port %2: %3</source>
        <translation>[mqtt] host %1, port %2: %3</translation>
    </message>
    <message>
        <source>[mqtt] user, password_file: %1</source>
        <translation>[mqtt] user, password_file: %1</translation>
    </message>
</context>
<context>
    <name>StationConfig</name>
    <message>
        <source>Die Konfiguration &quot;%1&quot; kann nicht gelesen werden: %2</source>
        <translation>The configuration &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>%1, Zeile %2: %3</source>
        <translation>%1, line %2: %3</translation>
    </message>
    <message>
        <source>&quot;]&quot; fehlt.</source>
        <translation>&quot;]&quot; is missing.</translation>
    </message>
    <message>
        <source>Der Logger braucht einen Namen.</source>
        <translation>The logger needs a name.</translation>
    </message>
    <message>
        <source>Der Logger &quot;%1&quot; ist schon genannt.</source>
        <translation>The logger &quot;%1&quot; is named already.</translation>
    </message>
    <message>
        <source>Unbekannter Abschnitt &quot;[%1]&quot;.</source>
        <translation>Unknown section &quot;[%1]&quot;.</translation>
    </message>
    <message>
        <source>&quot;Schlüssel = Wert&quot; erwartet.</source>
        <translation>&quot;key = value&quot; expected.</translation>
    </message>
    <message>
        <source>Einstellung vor dem ersten Abschnitt.</source>
        <translation>Setting before the first section.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist kein gültiger Wert für &quot;%2&quot; (%3).</source>
        <translation>&quot;%1&quot; is no valid value for &quot;%2&quot; (%3).</translation>
    </message>
    <message>
        <source>Unbekannter Schlüssel &quot;%1&quot; in [%2].</source>
        <translation>Unknown key &quot;%1&quot; in [%2].</translation>
    </message>
    <message>
        <source>daily oder rows:N mit N von 10 bis 100000000</source>
        <translation>daily or rows:N with N from 10 to 100000000</translation>
    </message>
    <message>
        <source>ein Rechnername oder eine Adresse</source>
        <translation>a host name or an address</translation>
    </message>
    <message>
        <source>1 bis 65535</source>
        <translation>1 to 65535</translation>
    </message>
    <message>
        <source>1 oder 2</source>
        <translation>1 or 2</translation>
    </message>
    <message>
        <source>ein Thema ohne &quot;#&quot; und &quot;+&quot;</source>
        <translation>a topic without &quot;#&quot; and &quot;+&quot;</translation>
    </message>
    <message>
        <source>COM1 bis COM6 oder der Pfad eines Geräts</source>
        <translation>COM1 to COM6 or the path of a device</translation>
    </message>
    <message>
        <source>100 bis 3600000 ms</source>
        <translation>100 to 3600000 ms</translation>
    </message>
    <message>
        <source>Die Referenz &quot;%1&quot; kann nicht gelesen werden.</source>
        <translation>The reference &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>UNTEN..OBEN in °C, etwa -25..-15</source>
        <translation>LOWER..UPPER in °C, e.g. -25..-15</translation>
    </message>
    <message>
        <source>UNTEN kleiner als OBEN, von -200 bis 1800 °C</source>
        <translation>LOWER less than UPPER, from -200 to 1800 °C</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>[station] name fehlt.</source>
        <translation>[station] name is missing.</translation>
    </message>
    <message>
        <source>[station] folder fehlt.</source>
        <translation>[station] folder is missing.</translation>
    </message>
    <message>
        <source>Kein Logger: ein Abschnitt [logger NAME] fehlt.</source>
        <translation>No logger: a section [logger NAME] is missing.</translation>
    </message>
    <message>
        <source>Der serielle Logger &quot;%1&quot; braucht &quot;port&quot; (Zeile %2).</source>
        <translation>The serial logger &quot;%1&quot; needs &quot;port&quot; (line %2).</translation>
    </message>
    <message>
        <source>Der Logger &quot;%1&quot; hat &quot;reference&quot; und &quot;band&quot;; nur eines geht (Zeile %2).</source>
        <translation>The logger &quot;%1&quot; has &quot;reference&quot; and &quot;band&quot;; only one is possible (line %2).</translation>
    </message>
    <message>
        <source>Eine Station betreibt einen Logger; für mehrere Logger startet man eine Station je Logger (mit demselben Stationsnamen).</source>
        <translation>A station runs one logger; for several loggers start one station per logger (with the same station name).</translation>
    </message>
    <message>
        <source>Die Passwortdatei &quot;%1&quot; fehlt.</source>
        <translation>The password file &quot;%1&quot; is missing.</translation>
    </message>
    <message>
        <source>Die Passwortdatei &quot;%1&quot; ist für andere lesbar; chmod 600.</source>
        <translation>The password file &quot;%1&quot; is readable by others; chmod 600.</translation>
    </message>
    <message>
        <source>Die Passwortdatei &quot;%1&quot; kann nicht gelesen werden.</source>
        <translation>The password file &quot;%1&quot; cannot be read.</translation>
    </message>
    <message>
        <source>true oder false</source>
        <translation>true or false</translation>
    </message>
</context>
<context>
    <name>StationRun</name>
    <message>
        <source>Die Datenbank ist nicht erreichbar: %1</source>
        <translation>The database cannot be reached: %1</translation>
    </message>
    <message>
        <source>Die Datenbank kennt keinen Lauf &quot;%1&quot;.</source>
        <translation>The database knows no run &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; nennt mehrere Läufe; nehmen Sie die Nummer des Laufs.</source>
        <translation>&quot;%1&quot; names several runs; use the run&apos;s number.</translation>
    </message>
    <message>
        <source>Station %1, Logger %2 (%3)</source>
        <translation>Station %1, logger %2 (%3)</translation>
    </message>
</context>
<context>
    <name>StationWatcher</name>
    <message>
        <source>Die MQTT-Verbindung kann nicht angelegt werden.</source>
        <translation>The MQTT connection cannot be created.</translation>
    </message>
    <message>
        <source>Der MQTT-Broker %1:%2 kann nicht angesprochen werden: %3</source>
        <translation>The MQTT broker %1:%2 cannot be addressed: %3</translation>
    </message>
</context>
<context>
    <name>TAcquisition</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Kanal %1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>Dauermessung aktiv</source>
        <translation>Continuous measurement running</translation>
    </message>
    <message>
        <source>Messung über %1 Sekunden aktiv</source>
        <translation>Measurement running for %1 seconds</translation>
    </message>
    <message>
        <source>Es läuft bereits eine Messung. Bitte stoppen Sie diese zuerst.</source>
        <translation>A measurement is already running. Please stop it first.</translation>
    </message>
    <message>
        <source>Messung kann nicht gestartet werden, da ein ungültiger Zolt-Typ ausgewählt ist!</source>
        <translation>The measurement cannot be started because an invalid Zolt type is selected!</translation>
    </message>
    <message>
        <source>Messung kann nicht gestartet werden, da ein ungültiger Zolt-Modus ausgewählt ist!</source>
        <translation>The measurement cannot be started because an invalid Zolt mode is selected!</translation>
    </message>
    <message>
        <source>Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!</source>
        <translation>The selected Zolt type does not support memory measurements!</translation>
    </message>
    <message>
        <source>Messung kann nicht gestoppt werden, da keine Messhardware initialisiert ist.</source>
        <translation>The measurement cannot be stopped because no measuring hardware is initialized.</translation>
    </message>
    <message>
        <source>Der Speicher des Zolt enthält keine Messwerte.</source>
        <translation>The memory of the Zolt holds no readings.</translation>
    </message>
    <message>
        <source>Es wurden keine Messwerte empfangen.</source>
        <translation>No readings were received.</translation>
    </message>
    <message>
        <source>Die Messwerte werden ohne Wiederherstellungsdatei aufgezeichnet und gehen bei einem Absturz verloren.
%1</source>
        <translation>The values are recorded without a recovery file and are lost in a crash.
%1</translation>
    </message>
    <message>
        <source>Das Auslesen wurde abgebrochen. Die %1 Zeilen bis dahin wurden übernommen.</source>
        <translation>The read-out was cancelled. The %1 rows read until then were kept.</translation>
    </message>
    <message>
        <source>Die Wiederherstellungsdatei kann nicht mehr geschrieben werden. Die Messung läuft weiter; die Werte ab hier gehen bei einem Absturz verloren.
%1</source>
        <translation>The recovery file can no longer be written. The measurement goes on; the values from here on are lost in a crash.
%1</translation>
    </message>
    <message>
        <source>Speicher des Zolt wird ausgelesen</source>
        <translation>Reading out the Zolt&apos;s memory</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>TAnalyseInfo</name>
    <message>
        <source>Analyse-Definition (*.adef)</source>
        <translation>Analysis definition (*.adef)</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht gelesen werden.
%2</source>
        <translation>The file &quot;%1&quot; cannot be read.
%2</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Die aktuelle Analyse enthält bereits Bereichsdefinitionen.
Möchten Sie die neuen Definitionen an die vorhandene Liste anhängen?</source>
        <translation>The current analysis already contains range definitions.
Do you want to append the new definitions to the existing list?</translation>
    </message>
    <message>
        <source>Die Analysedefinition enthält keine Daten, die gespeichert werden können.</source>
        <translation>The analysis definition contains no data that could be saved.</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; kann nicht geschrieben werden.
%2</source>
        <translation>The file &quot;%1&quot; cannot be written.
%2</translation>
    </message>
    <message>
        <source>%1 s [%2 .. %3]</source>
        <translation>%1 s [%2 .. %3]</translation>
    </message>
    <message>
        <source> [%1 s]</source>
        <translation> [%1 s]</translation>
    </message>
    <message>
        <source>%1 °C bei %2 s</source>
        <translation>%1 °C at %2 s</translation>
    </message>
    <message>
        <source>%1 °C/s bei %2 s</source>
        <translation>%1 °C/s at %2 s</translation>
    </message>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>TChangeMasterPWForm</name>
    <message>
        <source>Hauptpasswort ändern</source>
        <translation>Change master password</translation>
    </message>
    <message>
        <source>Bitte altes Passwort eingeben:</source>
        <translation>Please enter the old password:</translation>
    </message>
    <message>
        <source>Bitte neues Passwort eingeben:</source>
        <translation>Please enter the new password:</translation>
    </message>
    <message>
        <source>Bitte neues Passwort bestätigen:</source>
        <translation>Please confirm the new password:</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TCompareForm</name>
    <message>
        <source>Vergleichen mit</source>
        <translation>Compare with</translation>
    </message>
    <message>
        <source>Messung, die über diese gelegt wird</source>
        <translation>Measurement laid over this one</translation>
    </message>
    <message>
        <source>Geöffnete Messung:</source>
        <translation>Open measurement:</translation>
    </message>
    <message>
        <source>Datei:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>(keine gewählt)</source>
        <translation>(none chosen)</translation>
    </message>
    <message>
        <source>Datei wählen…</source>
        <translation>Choose file…</translation>
    </message>
    <message>
        <source>Ausrichtung</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>Am Anfang: die ersten Werte beider Messungen übereinander</source>
        <translation>At the start: the first values of both measurements on top of each other</translation>
    </message>
    <message>
        <source>An Markern:</source>
        <translation>At markers:</translation>
    </message>
    <message>
        <source>Diese Messung:</source>
        <translation>This measurement:</translation>
    </message>
    <message>
        <source>Die andere:</source>
        <translation>The other:</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>(keine andere Messung mit Werten geöffnet)</source>
        <translation>(no other measurement with values open)</translation>
    </message>
    <message>
        <source>Messung zum Vergleichen öffnen</source>
        <translation>Open a measurement to compare with</translation>
    </message>
    <message>
        <source>Zolt-Dateien (*.zolt);;Alle Dateien (*)</source>
        <translation>Zolt files (*.zolt);;All files (*)</translation>
    </message>
    <message>
        <source>Die Messung &quot;%1&quot; enthält keine Werte, die verglichen werden könnten.</source>
        <translation>The measurement &quot;%1&quot; holds no values that could be compared.</translation>
    </message>
    <message>
        <source>Keine der beiden Messungen hat Marker: ausgerichtet wird am Anfang.</source>
        <translation>Neither measurement has markers: they are aligned at the start.</translation>
    </message>
    <message>
        <source>Diese Messung hat keine Marker: ausgerichtet wird am Anfang.</source>
        <translation>This measurement has no markers: they are aligned at the start.</translation>
    </message>
    <message>
        <source>Die gewählte Messung hat keine Marker: ausgerichtet wird am Anfang.</source>
        <translation>The chosen measurement has no markers: they are aligned at the start.</translation>
    </message>
    <message>
        <source>Wählen Sie zuerst eine Messung.</source>
        <translation>Choose a measurement first.</translation>
    </message>
</context>
<context>
    <name>TConfigAnalysisForm</name>
    <message>
        <source>Schwarz</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Kastanienbraun</source>
        <translation>Maroon</translation>
    </message>
    <message>
        <source>Grün</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Olivgrün</source>
        <translation>Olive</translation>
    </message>
    <message>
        <source>Marineblau</source>
        <translation>Navy</translation>
    </message>
    <message>
        <source>Violett</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Petrol</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>Grau</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Silber</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>Rot</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Hellgrün</source>
        <translation>Lime</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsia</translation>
    </message>
    <message>
        <source>Aquamarin</source>
        <translation>Aqua</translation>
    </message>
    <message>
        <source>Weiß</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Geldgrün</source>
        <translation>Money green</translation>
    </message>
    <message>
        <source>Himmelblau</source>
        <translation>Sky blue</translation>
    </message>
    <message>
        <source>Cremefarben</source>
        <translation>Cream</translation>
    </message>
    <message>
        <source>Mittelgrau</source>
        <translation>Medium gray</translation>
    </message>
    <message>
        <source>Analyse vorbereiten</source>
        <translation>Prepare analysis</translation>
    </message>
    <message>
        <source>Temperaturbereich zufügen</source>
        <translation>Add temperature range</translation>
    </message>
    <message>
        <source>Temperaturbereich entfernen</source>
        <translation>Remove temperature range</translation>
    </message>
    <message>
        <source>Änderungen übernehmen</source>
        <translation>Apply changes</translation>
    </message>
    <message>
        <source>Alle definierten Bereiche löschen</source>
        <translation>Delete all defined ranges</translation>
    </message>
    <message>
        <source>Aktuell markierten Bereich nach oben schieben</source>
        <translation>Move the selected range up</translation>
    </message>
    <message>
        <source>Aktuell markierten Bereich nach unten schieben</source>
        <translation>Move the selected range down</translation>
    </message>
    <message>
        <source>Analyseeinstellungen laden</source>
        <translation>Load analysis settings</translation>
    </message>
    <message>
        <source>Analyseeinstellungen speichern</source>
        <translation>Save analysis settings</translation>
    </message>
    <message>
        <source>Benutzerdefiniert...</source>
        <translation>Custom...</translation>
    </message>
    <message>
        <source>größer</source>
        <translation>greater</translation>
    </message>
    <message>
        <source>kleiner</source>
        <translation>less</translation>
    </message>
    <message>
        <source>begrenzt</source>
        <translation>bounded</translation>
    </message>
    <message>
        <source>Steigend</source>
        <translation>Rising</translation>
    </message>
    <message>
        <source>Fallend</source>
        <translation>Falling</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Bezeichnung:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Transparenz [%]:</source>
        <translation>Transparency [%]:</translation>
    </message>
    <message>
        <source>Farbe:</source>
        <translation>Colour:</translation>
    </message>
    <message>
        <source>Schwelltemperatur:</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>Bedingung:</source>
        <translation>Condition:</translation>
    </message>
    <message>
        <source>Grenztemperatur:</source>
        <translation>Limit:</translation>
    </message>
    <message>
        <source>Anwenden auf:</source>
        <translation>Apply to:</translation>
    </message>
    <message>
        <source>Temperaturbereiche:</source>
        <translation>Temperature ranges:</translation>
    </message>
    <message>
        <source>Analyse beim Schließen ausführen</source>
        <translation>Run the analysis on closing</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Wollen Sie den aktuellen Temperaturbereich wirklich löschen?</source>
        <translation>Do you really want to delete the current temperature range?</translation>
    </message>
    <message>
        <source>Wollen Sie alle vorhandenen Temperaturbereiche wirklich löschen?</source>
        <translation>Do you really want to delete all temperature ranges?</translation>
    </message>
</context>
<context>
    <name>TConfigForm</name>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Einstellungen:</source>
        <translation>Settings:</translation>
    </message>
    <message>
        <source>Messintervall [s]:</source>
        <translation>Measurement interval [s]:</translation>
    </message>
    <message>
        <source>Messdauer [s]:</source>
        <translation>Measurement duration [s]:</translation>
    </message>
    <message>
        <source>Dauermessung</source>
        <translation>Continuous measurement</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Änderungen speichern?</source>
        <translation>Save changes?</translation>
    </message>
    <message>
        <source>Signalton bei Verlassen des Toleranzbands</source>
        <translation>Beep when a curve leaves the tolerance band</translation>
    </message>
</context>
<context>
    <name>TConfigSerZoltForm</name>
    <message>
        <source>Einstellungen ser. Zolt </source>
        <translation>Serial Zolt Settings </translation>
    </message>
    <message>
        <source>Systemzeit:</source>
        <translation>System time:</translation>
    </message>
    <message>
        <source>Doppelklick zum Bearbeiten</source>
        <translation>Double-click to edit</translation>
    </message>
    <message>
        <source>Systemdatum:</source>
        <translation>System date:</translation>
    </message>
    <message>
        <source>COM Einstellungen:</source>
        <translation>COM settings:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Ungültige Zeit eingegeben.</source>
        <translation>Invalid time entered.</translation>
    </message>
    <message>
        <source>Das Zolt hat die neue Uhrzeit nicht bestätigt.</source>
        <translation>The Zolt did not confirm the new time.</translation>
    </message>
    <message>
        <source>%1 wird von der laufenden Messung benutzt</source>
        <translation>%1 is used by the running measurement</translation>
    </message>
    <message>
        <source>Die Schnittstelle %1 wird von der laufenden Messung benutzt. Stoppen Sie zuerst die Messung, um die Uhr des Zolt zu stellen.</source>
        <translation>The port %1 is used by the running measurement. Stop the measurement first to set the Zolt&apos;s clock.</translation>
    </message>
</context>
<context>
    <name>TExtractRefForm</name>
    <message>
        <source>Referenz extrahieren</source>
        <translation>Extract Reference</translation>
    </message>
    <message>
        <source>Bitte Kanal auswählen:</source>
        <translation>Please select a channel:</translation>
    </message>
    <message>
        <source>Bitte Standard-Toleranz auswählen:</source>
        <translation>Please select the default tolerance:</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TGlobalVars</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gespeichert werden: %1
Die Änderungen gelten nur bis zum Programmende.</source>
        <translation>The settings could not be saved: %1
The changes only last until the program ends.</translation>
    </message>
    <message>
        <source>Einstellungsspeicher</source>
        <translation>settings store</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Zolt-Dateien (*.zolt);;Alle Dateien (*)</source>
        <translation>Zolt files (*.zolt);;All files (*)</translation>
    </message>
    <message>
        <source>Referenz-Dateien (*.mref);;Alle Dateien (*)</source>
        <translation>Reference files (*.mref);;All files (*)</translation>
    </message>
    <message>
        <source>Neue Messung</source>
        <translation>New Measurement</translation>
    </message>
    <message>
        <source>Messung laden</source>
        <translation>Open Measurement</translation>
    </message>
    <message>
        <source>Messung vorbereiten</source>
        <translation>Prepare Measurement</translation>
    </message>
    <message>
        <source>Messung starten</source>
        <translation>Start Measurement</translation>
    </message>
    <message>
        <source>Messung stoppen</source>
        <translation>Stop Measurement</translation>
    </message>
    <message>
        <source>Messung speichern</source>
        <translation>Save Measurement</translation>
    </message>
    <message>
        <source>Messung speichern als</source>
        <translation>Save Measurement As</translation>
    </message>
    <message>
        <source>Messung schließen</source>
        <translation>Close Measurement</translation>
    </message>
    <message>
        <source>Messung löschen</source>
        <translation>Delete Measurement</translation>
    </message>
    <message>
        <source>Messung leeren</source>
        <translation>Clear Measurement</translation>
    </message>
    <message>
        <source>Neue Referenz</source>
        <translation>New Reference</translation>
    </message>
    <message>
        <source>Referenz öffnen</source>
        <translation>Open Reference</translation>
    </message>
    <message>
        <source>Referenz speichern</source>
        <translation>Save Reference</translation>
    </message>
    <message>
        <source>Referenz speichern als</source>
        <translation>Save Reference As</translation>
    </message>
    <message>
        <source>Referenz löschen</source>
        <translation>Delete Reference</translation>
    </message>
    <message>
        <source>Referenz schließen</source>
        <translation>Close Reference</translation>
    </message>
    <message>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Laden</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>&amp;Zolt</source>
        <translation>&amp;Zolt</translation>
    </message>
    <message>
        <source>Typ</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Modus</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>&amp;Extras</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>Messung</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>Referenz</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Speichern als</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Programm beenden</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>USB-Zolt 318.10</source>
        <translation>USB-Zolt 318.10</translation>
    </message>
    <message>
        <source>USB-Zolt 318.14</source>
        <translation>USB-Zolt 318.14</translation>
    </message>
    <message>
        <source>Serielles Zolt-Modell</source>
        <translation>Serial Zolt Model</translation>
    </message>
    <message>
        <source>Online-Messung</source>
        <translation>Online Measurement</translation>
    </message>
    <message>
        <source>Speicher auslesen</source>
        <translation>Read Out Memory</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Über Trelwin</source>
        <translation>About Trelwin</translation>
    </message>
    <message>
        <source>Trelwin Zolt für Linux</source>
        <translation>Trelwin Zolt for Linux</translation>
    </message>
    <message>
        <source>Zolt.html</source>
        <translation>Zolt_en.html</translation>
    </message>
    <message>
        <source>Soll die aktuelle Messung wirklich geschlossen und gelöscht werden?</source>
        <translation>Do you really want to close and delete the current measurement?</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Datei &quot;%1&quot; konnte nicht gelöscht werden!</source>
        <translation>The file &quot;%1&quot; could not be deleted!</translation>
    </message>
    <message>
        <source>Wollen Sie die Messwerte der aktuellen Messung wirklich leeren?</source>
        <translation>Do you really want to clear the measured values of the current measurement?</translation>
    </message>
    <message>
        <source>Wenn Sie die Referenz jetzt schließen, gehen Ihre Änderungen verloren.
Wollen Sie die Referenz dennoch schließen?</source>
        <translation>If you close the reference now, your changes will be lost.
Do you still want to close the reference?</translation>
    </message>
    <message>
        <source>Soll die aktuelle Referenz wirklich geschlossen und gelöscht werden?</source>
        <translation>Do you really want to close and delete the current reference?</translation>
    </message>
    <message>
        <source>Keine alternativen Sprach-Ressourcen gefunden!</source>
        <translation>No alternative language resources found!</translation>
    </message>
    <message>
        <source>Zum Umschalten der Sprache müssen alle offenen Register geschlossen werden (Messungen, Referenzen etc.)
Sollen die Register jetzt geschlossen und die Sprache umgeschaltet werden?</source>
        <translation>To switch the language, all open tabs (measurements, references etc.) must be closed.
Do you want to close the tabs now and switch the language?</translation>
    </message>
    <message>
        <source>Trelwin GmbH
Mess- und Regeltechnik für die Wärmebehandlung
Industriestraße 12
75179 Pforzheim

Tel.: +49 7231 0000-0
Fax: +49 7231 0000-99
eMail: info@trelwin.example</source>
        <translation>Trelwin GmbH
Measurement and control engineering for heat treatment
Industriestraße 12
75179 Pforzheim, Germany

Phone: +49 7231 0000-0
Fax: +49 7231 0000-99
Email: info@trelwin.example</translation>
    </message>
    <message>
        <source>Referenzkurve extrahieren</source>
        <translation>Extract Reference Curve</translation>
    </message>
    <message>
        <source>Die Hilfe &quot;%1&quot; wurde nicht gefunden.</source>
        <translation>The help file &quot;%1&quot; was not found.</translation>
    </message>
    <message>
        <source>Messungs-Einstellungen</source>
        <translation>Measurement settings</translation>
    </message>
    <message>
        <source>Hauptpasswort ändern</source>
        <translation>Change master password</translation>
    </message>
    <message>
        <source>Referenzwerte leeren</source>
        <translation>Clear reference values</translation>
    </message>
    <message>
        <source>Stützwert anhängen</source>
        <translation>Append support value</translation>
    </message>
    <message>
        <source>Stützwert löschen</source>
        <translation>Delete support value</translation>
    </message>
    <message>
        <source>Stützwert einfügen</source>
        <translation>Insert support value</translation>
    </message>
    <message>
        <source>Wollen Sie die Werte der aktuellen Referenz wirklich leeren?</source>
        <translation>Do you really want to clear the values of the current reference?</translation>
    </message>
    <message>
        <source>Als Excel-Datei speichern (.xls)</source>
        <translation>Save as Excel file (.xls)</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Die Messung &quot;%1&quot; wurde nicht gespeichert.
Wollen Sie sie vor dem Schließen speichern?</source>
        <translation>The measurement &quot;%1&quot; has not been saved.
Do you want to save it before closing?</translation>
    </message>
    <message>
        <source>Status abfragen</source>
        <translation>Query Status</translation>
    </message>
    <message>
        <source>Konfigurieren</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>Justieren</source>
        <translation>Adjust</translation>
    </message>
    <message>
        <source>Messung drucken</source>
        <translation>Print measurement</translation>
    </message>
    <message>
        <source>Wiederherstellen</source>
        <translation>Recover</translation>
    </message>
    <message>
        <source>Eine nicht gespeicherte Messung vom %1, %2 mit %3 Werten wurde gefunden. Wiederherstellen?

Nein verwirft die Werte, Abbrechen fragt beim nächsten Start wieder.</source>
        <translation>An unsaved measurement of %1, %2 with %3 values was found. Recover it?

No discards the values, Cancel asks again at the next start.</translation>
    </message>
    <message>
        <source>Wiederhergestellte Messung</source>
        <translation>Recovered measurement</translation>
    </message>
    <message>
        <source>Wiederhergestellt: %1 Werte</source>
        <translation>Recovered: %1 values</translation>
    </message>
    <message>
        <source>Die Messung &quot;%1&quot; läuft noch.
Wollen Sie sie stoppen?</source>
        <translation>The measurement &quot;%1&quot; is still running.
Do you want to stop it?</translation>
    </message>
    <message>
        <source>Diese Seite zeigt, was die Station misst; sie startet keine eigene Messung.</source>
        <translation>This page shows what the station measures; it starts no measurement of its own.</translation>
    </message>
    <message>
        <source>Station beobachten…</source>
        <translation>Watch station…</translation>
    </message>
    <message>
        <source>Station beobachten</source>
        <translation>Watch station</translation>
    </message>
    <message>
        <source>MQTT-Broker (Rechner oder Rechner:Port):</source>
        <translation>MQTT broker (host or host:port):</translation>
    </message>
    <message>
        <source>Thema der Station (zolt/STATION/LOGGER):</source>
        <translation>The station&apos;s topic (zolt/STATION/LOGGER):</translation>
    </message>
    <message>
        <source>PostgreSQL-Verbindung für die früheren Zeilen des Laufs (leer: keine):</source>
        <translation>PostgreSQL connection for the run&apos;s earlier rows (empty: none):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist kein Broker: der Port muss von 1 bis 65535 reichen.</source>
        <translation>&quot;%1&quot; is no broker: the port must be from 1 to 65535.</translation>
    </message>
    <message>
        <source>Das Thema &quot;%1&quot; darf kein &quot;#&quot; und kein &quot;+&quot; enthalten.</source>
        <translation>The topic &quot;%1&quot; must not contain &quot;#&quot; or &quot;+&quot;.</translation>
    </message>
    <message>
        <source>Station %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>Warte auf Zeilen von %1 auf %2:%3 …</source>
        <translation>Waiting for rows of %1 on %2:%3 …</translation>
    </message>
    <message>
        <source>Station %1, Logger %2</source>
        <translation>Station %1, logger %2</translation>
    </message>
    <message>
        <source>Alarm: %1 verlässt das Band (%2 °C)</source>
        <translation>Alarm: %1 leaves the band (%2 °C)</translation>
    </message>
    <message>
        <source>%1 ist wieder im Band</source>
        <translation>%1 is back in the band</translation>
    </message>
    <message>
        <source>Die Station %1 misst.</source>
        <translation>The station %1 measures.</translation>
    </message>
    <message>
        <source>Die Station %1 ist nicht erreichbar (%2).</source>
        <translation>The station %1 cannot be reached (%2).</translation>
    </message>
    <message>
        <source>Die Verbindung zum Broker %1 ist unterbrochen.</source>
        <translation>The connection to the broker %1 is broken.</translation>
    </message>
</context>
<context>
    <name>TManageMarkersForm</name>
    <message>
        <source>Marker verwalten</source>
        <translation>Manage markers</translation>
    </message>
    <message>
        <source>Marker hinzufügen</source>
        <translation>Add marker</translation>
    </message>
    <message>
        <source>Marker entfernen</source>
        <translation>Remove marker</translation>
    </message>
    <message>
        <source>Marker einfügen</source>
        <translation>Insert marker</translation>
    </message>
    <message>
        <source>Alle Marker entfernen</source>
        <translation>Remove all markers</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Unbenannt</source>
        <translation>Unnamed</translation>
    </message>
    <message>
        <source>Eine Messung kann höchstens %1 Marker haben.</source>
        <translation>A measurement can have at most %1 markers.</translation>
    </message>
    <message>
        <source>Wollen Sie den aktuell markierten Marker wirklich löschen?</source>
        <translation>Do you really want to delete the selected marker?</translation>
    </message>
    <message>
        <source>Wollen Sie alle definierten Marker wirklich löschen?</source>
        <translation>Do you really want to delete all markers?</translation>
    </message>
</context>
<context>
    <name>TMessungFrame</name>
    <message>
        <source>Diagramm</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Daten</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Eine neue Messung überschreibt die Werte der aktuellen Messung.
Wollen Sie jetzt eine neue Messung starten?</source>
        <translation>A new measurement overwrites the values of the current measurement.
Do you want to start a new measurement now?</translation>
    </message>
    <message>
        <source>Speicher-Messung vorbereiten</source>
        <translation>Prepare memory measurement</translation>
    </message>
    <message>
        <source>Messung starten/auslesen</source>
        <translation>Start measurement/read out memory</translation>
    </message>
    <message>
        <source>Messung stoppen</source>
        <translation>Stop measurement</translation>
    </message>
    <message>
        <source>Messwerte leeren</source>
        <translation>Clear measured values</translation>
    </message>
    <message>
        <source>Messung laden</source>
        <translation>Open measurement</translation>
    </message>
    <message>
        <source>Messung speichern</source>
        <translation>Save measurement</translation>
    </message>
    <message>
        <source>Messung speichern als</source>
        <translation>Save measurement as</translation>
    </message>
    <message>
        <source>Autom. Skalierung</source>
        <translation>Automatic scaling</translation>
    </message>
    <message>
        <source>Messung interpolieren (Kurve glätten)</source>
        <translation>Interpolate measurement (smooth the curve)</translation>
    </message>
    <message>
        <source>Analyse vorbereiten</source>
        <translation>Set up analysis</translation>
    </message>
    <message>
        <source>Analyse der Messkurve durchführen</source>
        <translation>Analyze the measured curve</translation>
    </message>
    <message>
        <source>Analyse</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Umbenennen</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Geben Sie den neuen Kanal-Namen ein:</source>
        <translation>Enter the new channel name:</translation>
    </message>
    <message>
        <source>Referenz anzeigen</source>
        <translation>Show reference</translation>
    </message>
    <message>
        <source>Referenz auswählen</source>
        <translation>Select reference</translation>
    </message>
    <message>
        <source>Referenz aus Kurve extrahieren</source>
        <translation>Extract reference from curve</translation>
    </message>
    <message>
        <source>Die Messung enthält keine Kanäle, die als Referenz extrahiert werden können.</source>
        <translation>The measurement contains no channels that could be extracted as a reference.</translation>
    </message>
    <message>
        <source>Messungsparameter einstellen</source>
        <translation>Set measurement parameters</translation>
    </message>
    <message>
        <source>Die Toleranz &quot;%1&quot; ist keine Zahl bis %2 °C.</source>
        <translation>The tolerance &quot;%1&quot; is not a number up to %2 °C.</translation>
    </message>
    <message>
        <source>Als Excel 2007-Datei speichern (.xlsx)</source>
        <translation>Save as Excel 2007 file (.xlsx)</translation>
    </message>
    <message>
        <source>Als CSV-Datei speichern (.csv)</source>
        <translation>Save as CSV file (.csv)</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Die Messung enthält keine Werte, die gespeichert oder exportiert werden könnten.</source>
        <translation>The measurement holds no values that could be saved or exported.</translation>
    </message>
    <message>
        <source>Stattdessen als Excel 2007 (.xlsx) oder CSV exportieren?</source>
        <translation>Export as Excel 2007 (.xlsx) or CSV instead?</translation>
    </message>
    <message>
        <source>Die Messung wird interpoliert …</source>
        <translation>Interpolating the measurement …</translation>
    </message>
    <message>
        <source>Die interpolierten Werte werden entfernt …</source>
        <translation>Removing the interpolated values …</translation>
    </message>
    <message>
        <source>Messung drucken</source>
        <translation>Print measurement</translation>
    </message>
    <message>
        <source>Die Messung wird exportiert …</source>
        <translation>Exporting the measurement …</translation>
    </message>
    <message>
        <source>Vergleichen mit…</source>
        <translation>Compare with…</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; wird nicht geschrieben; .xlsx und .csv fassen die Messung.</source>
        <translation>%1 &quot;%2&quot; is not written; .xlsx and .csv hold the measurement.</translation>
    </message>
</context>
<context>
    <name>TMessungInfo</name>
    <message>
        <source>Zolt-Dateien (*.zolt)|*.zolt|Alle Dateien (*.*)|*.*</source>
        <translation>Zolt files (*.zolt)|*.zolt|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>Referenz-Dateien (*.mref)|*.mref|Alle Dateien (*.*)|*.*</source>
        <translation>Reference files (*.mref)|*.mref|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>Zolt-Dateien (*.zolt)|*.zolt|Referenz-Dateien (*.mref)|*.mref|Textdatei (*.txt)|*.txt</source>
        <translation>Zolt files (*.zolt)|*.zolt|Reference files (*.mref)|*.mref|Text file (*.txt)|*.txt</translation>
    </message>
    <message>
        <source>Auf die Datei &quot;%1&quot; kann nicht zugegriffen werden!</source>
        <translation>The file &quot;%1&quot; cannot be accessed!</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; ist defekt!</source>
        <translation>The file &quot;%1&quot; is corrupt!</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; ist keine Zolt-Datendatei!</source>
        <translation>The file &quot;%1&quot; is not a Zolt data file!</translation>
    </message>
    <message>
        <source>Fehler beim Lesen der Datei &quot;%1&quot;.</source>
        <translation>Error reading the file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Fehler beim Schreiben der Datei &quot;%1&quot;.</source>
        <translation>Error writing the file &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Messungsname</source>
        <translation>Measurement name</translation>
    </message>
    <message>
        <source>Benutzername</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Passwort</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Bitte geben Sie das gültige Passwort an, um den Wert für &quot;%1&quot; zu übernehmen:</source>
        <translation>Please enter the correct password to apply the value of &quot;%1&quot;:</translation>
    </message>
    <message>
        <source>Passwort eingeben</source>
        <translation>Enter Password</translation>
    </message>
    <message>
        <source>Der angegebene Zeitwert führt zu einer diskontinuierlichen Messung.
Wollen Sie die Werte dennoch übernehmen?</source>
        <translation>The time value entered makes the measurement discontinuous.
Do you want to apply the values anyway?</translation>
    </message>
    <message>
        <source>Achtung: Die Anzahl der Messkanäle soll verringert werden.
Dabei können vorhandene Messdaten verloren gehen.
Wollen Sie dennoch fortfahren?</source>
        <translation>Caution: The number of measurement channels is about to be reduced.
Existing measurement data may be lost.
Do you want to continue anyway?</translation>
    </message>
    <message>
        <source>Messungsinfo</source>
        <translation>Measurement info</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Bezeichnung</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Messungsdaten</source>
        <translation>Measurement data</translation>
    </message>
    <message>
        <source>Originalwert</source>
        <translation>Original value</translation>
    </message>
    <message>
        <source>Byte %1</source>
        <translation>byte %1</translation>
    </message>
    <message>
        <source>Block %1, Byte %2</source>
        <translation>block %1, byte %2</translation>
    </message>
    <message>
        <source>%1 (repariert)</source>
        <translation>%1 (repaired)</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; war beim Laden defekt. Damit das Original erhalten bleibt, speichern Sie die Messung bitte unter einem neuen Namen.</source>
        <translation>The file &quot;%1&quot; was damaged when it was loaded. To keep the original, please save the measurement under a new name.</translation>
    </message>
    <message>
        <source>Abweichungen</source>
        <translation>Excursions</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Abweichung</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>Übernommen wurden %1 Zeilen.</source>
        <translation>%1 rows were taken over.</translation>
    </message>
    <message>
        <source>Sie endet vorzeitig (%1).</source>
        <translation>It ends early (%1).</translation>
    </message>
    <message>
        <source>Die Prüfsumme stimmt nicht (%1).</source>
        <translation>The checksum does not match (%1).</translation>
    </message>
    <message>
        <source>Die Messwerte dieses Blocks werden nicht übernommen.</source>
        <translation>The values of this block are not taken over.</translation>
    </message>
    <message>
        <source>Bitte geben Sie das gültige Passwort an, um die Werte für &quot;%1&quot; zu übernehmen:</source>
        <translation>Please enter the valid password to take over the values for &quot;%1&quot;:</translation>
    </message>
</context>
<context>
    <name>TPrintLLForm</name>
    <message>
        <source>Druckoptionen</source>
        <translation>Print options</translation>
    </message>
    <message>
        <source> &amp;Direkt drucken (mit Druckerauswahl)</source>
        <translation> &amp;Print directly (with printer selection)</translation>
    </message>
    <message>
        <source> &amp;Vorschau mit Standarddruckvorlage</source>
        <translation> Pre&amp;view with standard template</translation>
    </message>
    <message>
        <source>Vorschau mit &amp;Auswahl der Vorlage...</source>
        <translation>Preview with template &amp;selection...</translation>
    </message>
    <message>
        <source>Druckformular-De&amp;signer</source>
        <translation>Print form de&amp;signer</translation>
    </message>
    <message>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>TReferenzFrame</name>
    <message>
        <source>Stützwert anhängen</source>
        <translation>Append support value</translation>
    </message>
    <message>
        <source>Stützwert löschen</source>
        <translation>Delete support value</translation>
    </message>
    <message>
        <source>Stützwert einfügen</source>
        <translation>Insert support value</translation>
    </message>
    <message>
        <source>Werte leeren</source>
        <translation>Clear values</translation>
    </message>
    <message>
        <source>Referenz laden</source>
        <translation>Load reference</translation>
    </message>
    <message>
        <source>Referenz speichern</source>
        <translation>Save reference</translation>
    </message>
    <message>
        <source>Referenz speichern als</source>
        <translation>Save reference as</translation>
    </message>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <source>Temperatur [°C]</source>
        <translation>Temperature [°C]</translation>
    </message>
    <message>
        <source>Wollen Sie die aktuell markierte Wertereihe wirklich löschen?</source>
        <translation>Do you really want to delete the selected row of values?</translation>
    </message>
    <message>
        <source>Stützwerte: %1</source>
        <translation>Support values: %1</translation>
    </message>
</context>
<context>
    <name>TReferenzInfo</name>
    <message>
        <source>Referenzkurve</source>
        <translation>Reference curve</translation>
    </message>
    <message>
        <source>Delta positiv</source>
        <translation>Positive delta</translation>
    </message>
    <message>
        <source>Delta negativ</source>
        <translation>Negative delta</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Die geladene Kurve kann nicht als Referenzkurve verwendet werden!</source>
        <translation>The loaded curve cannot be used as a reference curve!</translation>
    </message>
</context>
<context>
    <name>TSelectRefForm</name>
    <message>
        <source>Referenz auswählen</source>
        <translation>Select reference</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Referenz aus Datei laden</source>
        <translation>Load reference from file</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Dateiname</source>
        <translation>File name</translation>
    </message>
</context>
<context>
    <name>TSerZolt</name>
    <message>
        <source>Die Schnittstelle %1 (%2) kann nicht geöffnet werden:
%3
Überprüfen Sie, ob das Zolt angeschlossen ist und die Schnittstelle von keinem anderen Programm benutzt wird.</source>
        <translation>The port %1 (%2) cannot be opened:
%3
Check that the Zolt is connected and that no other program is using the port.</translation>
    </message>
    <message>
        <source>Zolt-Status kann nicht ermittelt werden!
Überprüfen Sie, ob das Zolt korrekt angeschlossen wurde und im RAM-Modus läuft.</source>
        <translation>The Zolt status cannot be determined!
Check that the Zolt is connected correctly and running in RAM mode.</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Interner Fehler:
Die Messung kann nicht gestartet werden, da kein Datenhandler zugewiesen wurde!</source>
        <translation>Internal error:
The measurement cannot be started because no data handler has been assigned!</translation>
    </message>
    <message>
        <source>Die Verbindung zum Zolt an %1 ist unterbrochen.
Die Messung wurde angehalten.</source>
        <translation>The connection to the Zolt on %1 has been lost.
The measurement has been stopped.</translation>
    </message>
    <message>
        <source>Der Speicher des Zolt kann nicht ausgelesen werden:
%1</source>
        <translation>The memory of the Zolt cannot be read out:
%1</translation>
    </message>
    <message>
        <source>Das Zolt antwortet nicht.</source>
        <translation>The Zolt does not respond.</translation>
    </message>
    <message>
        <source>Ungültige Anzahl der Datensätze gelesen (&quot;%1&quot;).</source>
        <translation>Invalid number of records read (&quot;%1&quot;).</translation>
    </message>
    <message>
        <source>Ungültiger Datensatz %1 für Kanal %2 gelesen (&quot;%3&quot;).</source>
        <translation>Invalid record %1 read for channel %2 (&quot;%3&quot;).</translation>
    </message>
    <message>
        <source>Status des Zolt wird abgefragt</source>
        <translation>Querying the Zolt&apos;s status</translation>
    </message>
    <message>
        <source>Die Abfrage wurde abgebrochen.</source>
        <translation>The query was cancelled.</translation>
    </message>
    <message>
        <source>Uhrzeit wird gesetzt</source>
        <translation>Setting the time</translation>
    </message>
    <message>
        <source>Uhrzeit wird gelesen</source>
        <translation>Reading the time</translation>
    </message>
    <message>
        <source>Datum wird gelesen</source>
        <translation>Reading the date</translation>
    </message>
    <message>
        <source>Trigger wird gesetzt</source>
        <translation>Setting the trigger</translation>
    </message>
    <message>
        <source>Speicher wird gelöscht</source>
        <translation>Clearing the memory</translation>
    </message>
    <message>
        <source>Aufzeichnung wird beendet</source>
        <translation>Ending the recording</translation>
    </message>
    <message>
        <source>Speicher des Zolt wird ausgelesen</source>
        <translation>Reading out the Zolt&apos;s memory</translation>
    </message>
    <message>
        <source>Das Auslesen wurde abgebrochen.</source>
        <translation>The read-out was cancelled.</translation>
    </message>
    <message>
        <source>Die Verbindung zum Zolt ist während des Auslesens abgebrochen.</source>
        <translation>The connection to the Zolt was lost during the read-out.</translation>
    </message>
    <message>
        <source>Kein Kanal wurde vollständig gelesen.</source>
        <translation>No channel was read completely.</translation>
    </message>
    <message>
        <source>Vom Zolt an %1 sind seit %2 Sekunden keine Messwerte gekommen. Ist das Kabel gezogen oder das Zolt ausgeschaltet?
Die Messung wurde angehalten; die Werte bis dahin bleiben erhalten.</source>
        <translation>No readings have come from the Zolt on %1 for %2 seconds. Is the cable pulled or the Zolt switched off?
The measurement has been stopped; the values up to then are kept.</translation>
    </message>
    <message>
        <source>Vollständig gelesen: Kanal %1.</source>
        <translation>Read completely: channel %1.</translation>
    </message>
    <message>
        <source>Unvollständig: Kanal %1 mit %2 von %3 Datensätzen, bis %4 s.</source>
        <translation>Incomplete: channel %1 with %2 of %3 records, up to %4 s.</translation>
    </message>
    <message>
        <source>Übernommen wird alles bis %1 s, so weit Kanal %2 reicht. Das Zolt behält seinen Speicher; lesen Sie ihn für den Rest erneut aus.</source>
        <translation>Everything up to %1 s is kept, as far as channel %2 reaches. The Zolt keeps its memory; read it out again for the rest.</translation>
    </message>
    <message>
        <source>Nicht gelesen: Kanal %1.</source>
        <translation>Not read: channel %1.</translation>
    </message>
</context>
<context>
    <name>TTriggerZoltForm</name>
    <message>
        <source>Zolt-Trigger setzen</source>
        <translation>Set Zolt Trigger</translation>
    </message>
    <message>
        <source>Start-Trigger:</source>
        <translation>Start trigger:</translation>
    </message>
    <message>
        <source>Temperatur</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Uhrzeit</source>
        <translation>Time of day</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TUSBZolt</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Es ist kein angeschlossenes Zolt erkannt worden!</source>
        <translation>No connected Zolt has been detected!</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Unbekannt</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Verfügbare Kanäle:</source>
        <translation>Available channels:</translation>
    </message>
    <message>
        <source>Das Zolt antwortet nicht mehr. Die Messung wurde angehalten.</source>
        <translation>The Zolt no longer responds. The measurement has been stopped.</translation>
    </message>
    <message>
        <source>Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!</source>
        <translation>The selected Zolt type does not support memory measurements!</translation>
    </message>
    <message>
        <source>Ungültiger Wert für Messinterval gelesen (%1). Messung kann nicht ausgelesen werden!</source>
        <translation>Invalid measuring interval read (%1). The measurement cannot be read out!</translation>
    </message>
    <message>
        <source>Der Speicher konnte nicht vollständig ausgelesen werden (%1 von %2 Datensätzen).</source>
        <translation>The memory could not be read out completely (%1 of %2 records).</translation>
    </message>
</context>
<context>
    <name>TZolt</name>
    <message>
        <source>Daten werden aus dem Speicher ausgelesen (%1 %)</source>
        <translation>Reading data from memory (%1 %)</translation>
    </message>
    <message>
        <source>Die Messung erreicht die größte speicherbare Dauer von 49,7 Tagen (4294967295 ms). Sie wurde dort beendet; die Werte bis dahin bleiben erhalten.</source>
        <translation>The measurement reaches the longest duration that can be stored, 49.7 days (4294967295 ms). It was ended there; the values up to that point are kept.</translation>
    </message>
</context>
<context>
    <name>ValueListModel</name>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 °C</source>
        <translation>%1 °C</translation>
    </message>
</context>
<context>
    <name>zoltctl</name>
    <message>
        <source>DATEI [--rows]</source>
        <translation type="vanished">FILE [--rows]</translation>
    </message>
    <message>
        <source>zeigt die Messung als JSON (mit --rows auch jede Zeile)</source>
        <translation type="vanished">shows the measurement as JSON (with --rows also every row)</translation>
    </message>
    <message>
        <source>DATEI --adef DEF [--channel N]</source>
        <translation>FILE --adef DEF [--channel N]</translation>
    </message>
    <message>
        <source>analysiert Kanal N (ab 0) mit den Bereichen aus DEF, gibt JSON aus</source>
        <translation>analyses channel N (from 0) with the ranges of DEF, prints JSON</translation>
    </message>
    <message>
        <source>[GERÄT]</source>
        <translation>[DEVICE]</translation>
    </message>
    <message>
        <source>zeigt den Status des Zolt</source>
        <translation>shows the status of the Zolt</translation>
    </message>
    <message>
        <source>AUS [--seconds N] [GERÄT]</source>
        <translation type="vanished">OUT [--seconds N] [DEVICE]</translation>
    </message>
    <message>
        <source>misst online, bis N Sekunden vergangen sind oder Strg+C; AUS .zolt/.txt/.json</source>
        <translation>measures online until N seconds have passed or Ctrl+C; OUT .zolt/.txt/.json</translation>
    </message>
    <message>
        <source>AUS [GERÄT]</source>
        <translation>OUT [DEVICE]</translation>
    </message>
    <message>
        <source>liest den Speicher des Zolt aus; AUS .zolt/.txt/.json</source>
        <translation>reads the memory of the Zolt; OUT .zolt/.txt/.json</translation>
    </message>
    <message>
        <source>0, 1 oder 2</source>
        <translation>0, 1 or 2</translation>
    </message>
    <message>
        <source>1 bis 6</source>
        <translation>1 to 6</translation>
    </message>
    <message>
        <source>Sekunden von 1 bis 2000000</source>
        <translation>seconds from 1 to 2000000</translation>
    </message>
    <message>
        <source>[--store DATEI]</source>
        <translation>[--store FILE]</translation>
    </message>
    <message>
        <source>setzt das Hauptpasswort (zweimal verdeckt abgefragt; leer entfernt es)</source>
        <translation>sets the master password (asked twice, masked; empty removes it)</translation>
    </message>
    <message>
        <source>EIN AUS [--reference REF.mref]</source>
        <translation>IN OUT [--reference REF.mref]</translation>
    </message>
    <message>
        <source>wandelt um: EIN .zolt/.mref/.json, AUS .zolt/.mref/.txt/.json oder .xls/.xlsx/.csv (mit --reference samt Toleranzband)</source>
        <translation>converts: IN .zolt/.mref/.json, OUT .zolt/.mref/.txt/.json or .xls/.xlsx/.csv (with --reference including the tolerance band)</translation>
    </message>
    <message>
        <source>ganze Grad Celsius von 0 bis 999</source>
        <translation>whole degrees Celsius from 0 to 999</translation>
    </message>
    <message>
        <source>1 bis 8</source>
        <translation>1 to 8</translation>
    </message>
    <message>
        <source>--trigger GRAD [GERÄT]</source>
        <translation>--trigger DEGREES [DEVICE]</translation>
    </message>
    <message>
        <source>bereitet das Zolt auf eine Speichermessung vor (Trigger und Intervall)</source>
        <translation>prepares the Zolt for a memory measurement (trigger and interval)</translation>
    </message>
    <message>
        <source>[--set HH:MM:SS] [--port N]</source>
        <translation>[--set HH:MM:SS] [--port N]</translation>
    </message>
    <message>
        <source>zeigt oder stellt die Uhr des seriellen Zolt</source>
        <translation>shows or sets the serial Zolt&apos;s clock</translation>
    </message>
    <message>
        <source>[--channel N] [GERÄT]</source>
        <translation>[--channel N] [DEVICE]</translation>
    </message>
    <message>
        <source>zeigt die Justierdaten des USB-Zolt</source>
        <translation>shows the USB-Zolt&apos;s adjustment data</translation>
    </message>
    <message>
        <source>DATEI AUS.pdf [--data] [--template VORLAGE]</source>
        <translation type="vanished">FILE OUT.pdf [--data] [--template TEMPLATE]</translation>
    </message>
    <message>
        <source>druckt den Bericht der Messung als PDF: die Diagrammseite, mit --data die Liste aller Werte</source>
        <translation type="vanished">prints the measurement&apos;s report as PDF: the chart page, with --data the list of all values</translation>
    </message>
    <message>
        <source>--list | JOURNAL AUS [--keep]</source>
        <translation>--list | JOURNAL OUT [--keep]</translation>
    </message>
    <message>
        <source>listet oder rettet die Messwerte einer abgebrochenen Messung; AUS .zolt/.txt/.json</source>
        <translation>lists or rescues the values of a measurement that ended without a save; OUT .zolt/.txt/.json</translation>
    </message>
    <message>
        <source>Millisekunden von 100 bis 600000</source>
        <translation>milliseconds from 100 to 600000</translation>
    </message>
    <message>
        <source>KONFIGURATION [--check]</source>
        <translation>CONFIGURATION [--check]</translation>
    </message>
    <message>
        <source>betreibt eine Station: Logger in Dateien, an MQTT und PostgreSQL</source>
        <translation>runs a station: a logger into files, to MQTT and PostgreSQL</translation>
    </message>
    <message>
        <source>init VERBINDUNG</source>
        <translation type="vanished">init CONNECTION</translation>
    </message>
    <message>
        <source>legt die Tabellen der Stationen in PostgreSQL an</source>
        <translation type="vanished">creates the stations&apos; tables in PostgreSQL</translation>
    </message>
    <message>
        <source>init VERBINDUNG | export LAUF AUS [--conninfo VERBINDUNG | --config KONFIGURATION]</source>
        <translation>init CONNECTION | export RUN OUT [--conninfo CONNECTION | --config CONFIGURATION]</translation>
    </message>
    <message>
        <source>legt die Tabellen der Stationen in PostgreSQL an; schreibt einen Lauf aus der Datenbank als Messung (AUS .zolt/.txt/.json)</source>
        <translation>creates the stations&apos; tables in PostgreSQL; writes a run from the database as a measurement (OUT .zolt/.txt/.json)</translation>
    </message>
    <message>
        <source>DATEI AUS.pdf [--data] [--template VORLAGE] [--adef DEF [--channel N]] [--reference REF.mref]</source>
        <translation>FILE OUT.pdf [--data] [--template TEMPLATE] [--adef DEF [--channel N]] [--reference REF.mref]</translation>
    </message>
    <message>
        <source>druckt den Bericht der Messung als PDF: die Diagrammseite, mit --data die Liste aller Werte; mit --adef die Analyse von Kanal N, mit --reference die Abweichungen vom Toleranzband</source>
        <translation>prints the measurement&apos;s report as PDF: the chart page, with --data the list of all values; with --adef the analysis of channel N, with --reference the excursions from the tolerance band</translation>
    </message>
    <message>
        <source>AUS [--seconds N] [--quiet] [GERÄT]</source>
        <translation>OUT [--seconds N] [--quiet] [DEVICE]</translation>
    </message>
    <message>
        <source>DATEI [--rows] [--reference REF.mref] [--activation-energy KJ]</source>
        <translation>FILE [--rows] [--reference REF.mref] [--activation-energy KJ]</translation>
    </message>
    <message>
        <source>zeigt die Messung als JSON mit der Statistik jedes Kanals (mit --rows auch jede Zeile)</source>
        <translation>shows the measurement as JSON with the statistics of every channel (with --rows also every row)</translation>
    </message>
</context>
</TS>
