<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ClockOptions</name>
    <message>
        <source>A clock shift moves the dates taken read from the photos: choose Date Taken under Group by time, or empty the clock shift.</source>
        <translation>Eine Zeitverschiebung verschiebt die aus den Fotos gelesenen Aufnahmedaten: Wählen Sie unter Zeitstempel „Aufnahmedatum“ oder leeren Sie die Zeitverschiebung.</translation>
    </message>
    <message>
        <source>Clock s&amp;hift:</source>
        <translation>Ze&amp;itverschiebung:</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>Moves the dates taken read from the photos: +01:00 for every photo, Canon EOS 5D=-00:30 for one camera&apos;s; several separated by semicolons. The files are not changed.</source>
        <translation>Verschiebt die aus den Fotos gelesenen Aufnahmedaten: +01:00 für jedes Foto, Canon EOS 5D=-00:30 für die Fotos einer Kamera; mehrere durch Semikolons getrennt. Die Dateien werden nicht verändert.</translation>
    </message>
    <message>
        <source>D&amp;ay starts at:</source>
        <translation>T&amp;ag beginnt um:</translation>
    </message>
    <message>
        <source>A time before it counts for the day before, so a night out stays in one folder.</source>
        <translation>Eine Uhrzeit davor zählt zum Vortag, so bleibt eine durchfeierte Nacht in einem Ordner.</translation>
    </message>
    <message>
        <source>The day&apos;s start &quot;%1&quot; is not a time of day. Write it as 04:00, from 00:00 to 23:59.</source>
        <translation>Der Tagesbeginn „%1“ ist keine Uhrzeit. Schreiben Sie ihn als 04:00, von 00:00 bis 23:59.</translation>
    </message>
    <message>
        <source>The clock shift &quot;%1&quot; is not understood. Write it as +01:00 or -00:30:15 for every photo, or as MODEL=+01:00 for one camera&apos;s.</source>
        <translation>Die Zeitverschiebung „%1“ ist nicht verständlich. Schreiben Sie sie als +01:00 oder -00:30:15 für jedes Foto oder als MODELL=+01:00 für die Fotos einer Kamera.</translation>
    </message>
</context>
<context>
    <name>Engine</name>
    <message>
        <source>Continue Without Backup?</source>
        <translation>Ohne Sicherungskopie fortfahren?</translation>
    </message>
    <message>
        <source>We strongly recommended you backup before start!</source>
        <translation>Wir empfehlen dringend, vor dem Start eine Sicherungskopie anzulegen!</translation>
    </message>
    <message>
        <source>The destination folder is a subfolder of the source folder.</source>
        <translation>Der Zielordner ist ein Unterordner des Quellordners.</translation>
    </message>
    <message>
        <source>The item changed while it was being copied; it was left where it is.</source>
        <translation>Das Element hat sich beim Kopieren geändert; es bleibt, wo es ist.</translation>
    </message>
    <message>
        <source>Items of this kind cannot be copied.</source>
        <translation>Elemente dieser Art können nicht kopiert werden.</translation>
    </message>
    <message>
        <source>A folder on the destination&apos;s path is a link or a file.</source>
        <translation>Ein Ordner auf dem Pfad des Ziels ist ein Link oder eine Datei.</translation>
    </message>
    <message>
        <source>Unknown transfer error.</source>
        <translation>Unbekannter Übertragungsfehler.</translation>
    </message>
    <message>
        <source>No folder was given.</source>
        <translation>Es wurde kein Ordner angegeben.</translation>
    </message>
    <message>
        <source>Type a full path or pick the folder with ...</source>
        <translation>Geben Sie einen vollständigen Pfad ein oder wählen Sie den Ordner mit ...</translation>
    </message>
    <message>
        <source>&apos;%1&apos; does not exist.</source>
        <translation>„%1“ gibt es nicht.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder.</source>
        <translation>„%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the top of the file system: sorting it would scramble the whole system. Choose the folder that holds the files to sort.</source>
        <translation>„%1“ ist die Wurzel des Dateisystems: Ihn zu sortieren würde das ganze System durcheinanderbringen. Wählen Sie den Ordner, der die zu sortierenden Dateien enthält.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is your home folder: sorting it would scramble your settings and hidden files. Choose a folder inside it.</source>
        <translation>„%1“ ist Ihr persönlicher Ordner: Ihn zu sortieren würde Ihre Einstellungen und versteckten Dateien durcheinanderbringen. Wählen Sie einen Ordner darin.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds your home folder: sorting it would scramble your home folder with everything else. Choose a folder inside your home folder.</source>
        <translation>„%1“ enthält Ihren persönlichen Ordner: Ihn zu sortieren würde Ihren persönlichen Ordner mit allem anderen durcheinanderbringen. Wählen Sie einen Ordner in Ihrem persönlichen Ordner.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a system folder: sorting it would break the system. Choose a folder of your own.</source>
        <translation>„%1“ ist ein Systemordner: Ihn zu sortieren würde das System beschädigen. Wählen Sie einen eigenen Ordner.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds the home folders of the users: sorting it would scramble every one of them. Choose a folder inside your home folder.</source>
        <translation>„%1“ enthält die persönlichen Ordner der Benutzer: Ihn zu sortieren würde jeden von ihnen durcheinanderbringen. Wählen Sie einen Ordner in Ihrem persönlichen Ordner.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is where drives are mounted: sorting it would scramble every drive mounted there. Choose a folder on the drive itself.</source>
        <translation>In „%1“ werden Laufwerke eingebunden: Ihn zu sortieren würde jedes dort eingebundene Laufwerk durcheinanderbringen. Wählen Sie einen Ordner auf dem Laufwerk selbst.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the home folder of a user of this system: sorting it would scramble that user&apos;s settings and hidden files. Choose a folder inside it.</source>
        <translation>„%1“ ist der persönliche Ordner eines Benutzers dieses Systems: Ihn zu sortieren würde dessen Einstellungen und versteckte Dateien durcheinanderbringen. Wählen Sie einen Ordner darin.</translation>
    </message>
    <message>
        <source>it was changed or replaced after the run</source>
        <translation>es wurde nach dem Lauf geändert oder ersetzt</translation>
    </message>
    <message>
        <source>it is no longer where the run put it</source>
        <translation>es ist nicht mehr dort, wo der Lauf es abgelegt hat</translation>
    </message>
    <message>
        <source>its old name is taken</source>
        <translation>sein alter Name ist vergeben</translation>
    </message>
    <message>
        <source>a folder on its path is now a link or a file</source>
        <translation>ein Ordner auf seinem Pfad ist jetzt ein Link oder eine Datei</translation>
    </message>
    <message>
        <source>it could not be moved</source>
        <translation>es konnte nicht verschoben werden</translation>
    </message>
</context>
<context>
    <name>Norvane</name>
    <message>
        <source>Norvane</source>
        <translation>Norvane</translation>
    </message>
    <message>
        <source>&amp;About Norvane...</source>
        <translation>Ü&amp;ber Norvane...</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>%1 while accessing %2.</source>
        <translation>%1 beim Zugriff auf %2.</translation>
    </message>
    <message>
        <source>About Norvane</source>
        <translation>Über Norvane</translation>
    </message>
    <message>
        <source>Norvane, Version 1.0</source>
        <translation>Norvane, Version 1.0</translation>
    </message>
    <message>
        <source>Please select source path</source>
        <translation>Bitte den Quellordner wählen</translation>
    </message>
    <message>
        <source>All done, Click Ok to open output.</source>
        <translation>Fertig. Mit OK wird der Ordner geöffnet.</translation>
    </message>
    <message>
        <source>Stopped. Items already placed stay where they are.</source>
        <translation>Angehalten. Bereits einsortierte Elemente bleiben, wo sie sind.</translation>
    </message>
    <message>
        <source>The sort has ended, but not every item was placed.</source>
        <translation>Das Sortieren ist beendet, aber nicht jedes Element wurde einsortiert.</translation>
    </message>
    <message>
        <source>Placed</source>
        <translation>Einsortiert</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Left alone (newer than the run)</source>
        <translation>Belassen (neuer als der Lauf)</translation>
    </message>
    <message>
        <source>Left alone (changed since it was listed)</source>
        <translation>Belassen (seit dem Auflisten geändert)</translation>
    </message>
    <message>
        <source>Folders removed</source>
        <translation>Entfernte Ordner</translation>
    </message>
    <message>
        <source>
Backup: %1
</source>
        <translation>
Sicherungskopie: %1
</translation>
    </message>
    <message>
        <source>
Backup: %1 (not complete)
</source>
        <translation>
Sicherungskopie: %1 (nicht vollständig)
</translation>
    </message>
    <message>
        <source>
Backup: none made
</source>
        <translation>
Sicherungskopie: keine angelegt
</translation>
    </message>
    <message>
        <source>
Click OK to open the folder, or Show Log to see every step.</source>
        <translation>
Mit OK wird der Ordner geöffnet, mit „Protokoll anzeigen“ jeder Schritt.</translation>
    </message>
    <message>
        <source>Show &amp;Log</source>
        <translation>&amp;Protokoll anzeigen</translation>
    </message>
    <message>
        <source>Grouped by date taken</source>
        <translation>Nach Aufnahmedatum gruppiert</translation>
    </message>
    <message>
        <source>Grouped by date from an export&apos;s JSON file</source>
        <translation>Nach Datum aus der JSON-Datei eines Exports gruppiert</translation>
    </message>
    <message>
        <source>Grouped by date in the file name</source>
        <translation>Nach Datum im Dateinamen gruppiert</translation>
    </message>
    <message>
        <source>Grouped by modification time (no date taken)</source>
        <translation>Nach Änderungszeit gruppiert (kein Aufnahmedatum)</translation>
    </message>
    <message>
        <source>Sidecars with their photo or video</source>
        <translation>Begleitdateien bei ihrem Foto oder Video</translation>
    </message>
    <message>
        <source>%1: merged into a folder that was there before
</source>
        <translation>%1: in einen Ordner eingefügt, der schon vorher da war
</translation>
    </message>
    <message>
        <source>... and %1 more
</source>
        <translation>... und %1 weitere
</translation>
    </message>
    <message>
        <source>
The run replaced %1 file(s) with the items it placed: those files cannot come back.
</source>
        <translation>
Der Lauf hat %1 Datei(en) durch einsortierte Elemente ersetzt: Diese Dateien lassen sich nicht zurückholen.
</translation>
    </message>
    <message>
        <source>Stopped. Items already moved back stay where they are; Undo Last Run... again finishes the undo.</source>
        <translation>Angehalten. Bereits zurückgebrachte Elemente bleiben, wo sie sind; ein erneutes „Lauf rückgängig...“ führt das Rückgängigmachen zu Ende.</translation>
    </message>
    <message>
        <source>The journal of the last run of %1 cannot be read: %2</source>
        <translation>Das Journal des letzten Laufs über %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The journal of the last run of %1 cannot be read (line %2): %3</source>
        <translation>Das Journal des letzten Laufs über %1 kann nicht gelesen werden (Zeile %2): %3</translation>
    </message>
    <message>
        <source>%1 is not the folder the last run sorted any more: it was moved or replaced. Type the folder&apos;s new path in the box.</source>
        <translation>%1 ist nicht mehr der Ordner, den der letzte Lauf sortiert hat: Er wurde verschoben oder ersetzt. Geben Sie den neuen Pfad des Ordners in das Feld ein.</translation>
    </message>
    <message>
        <source>Undo the sort of %1 made on %2?

</source>
        <translation>Das Sortieren von %1 vom %2 rückgängig machen?

</translation>
    </message>
    <message>
        <source>Undo the import into %1 made on %2?

</source>
        <translation>Den Import nach %1 vom %2 rückgängig machen?

</translation>
    </message>
    <message>
        <source>Items going back</source>
        <translation>Elemente, die zurückkehren</translation>
    </message>
    <message>
        <source>Items staying where they are</source>
        <translation>Elemente, die bleiben, wo sie sind</translation>
    </message>
    <message>
        <source>Moved back</source>
        <translation>Zurückgebracht</translation>
    </message>
    <message>
        <source>Copies removed</source>
        <translation>Kopien entfernt</translation>
    </message>
    <message>
        <source>Sources restored from the archive</source>
        <translation>Quellen aus dem Archiv wiederhergestellt</translation>
    </message>
    <message>
        <source>Already back</source>
        <translation>Schon zurück</translation>
    </message>
    <message>
        <source>Stayed</source>
        <translation>Geblieben</translation>
    </message>
    <message>
        <source>Group folders removed</source>
        <translation>Entfernte Gruppenordner</translation>
    </message>
    <message>
        <source>Folders made again</source>
        <translation>Wiederhergestellte Ordner</translation>
    </message>
    <message>
        <source>
Click OK to close, or Show Log to see every step.</source>
        <translation>
Mit OK wird das Fenster geschlossen, mit „Protokoll anzeigen“ jeder Schritt.</translation>
    </message>
    <message>
        <source>No run of %1 is left to take back.</source>
        <translation>Es gibt keinen Lauf über %1 mehr, der sich rückgängig machen lässt.</translation>
    </message>
    <message>
        <source>The run of %1 was taken back.</source>
        <translation>Der Lauf vom %1 wurde rückgängig gemacht.</translation>
    </message>
    <message>
        <source>The run of %1 was taken back, but not every item went back.</source>
        <translation>Der Lauf vom %1 wurde rückgängig gemacht, aber nicht jedes Element ist zurückgekehrt.</translation>
    </message>
    <message>
        <source>
Not moved back:
</source>
        <translation>
Nicht zurückgebracht:
</translation>
    </message>
    <message>
        <source>The last run of %1 is still going. Take it back when it has ended.</source>
        <translation>Der letzte Lauf von %1 ist noch im Gang. Machen Sie ihn rückgängig, wenn er beendet ist.</translation>
    </message>
    <message>
        <source>This desktop opens folders with Norvane itself, so the folder is not opened. It is here:
%1</source>
        <translation>Dieser Desktop öffnet Ordner mit Norvane selbst, daher wird der Ordner nicht geöffnet. Er liegt hier:
%1</translation>
    </message>
    <message>
        <source>There is no program on this desktop to show the log. It is here:
%1</source>
        <translation>Auf diesem Desktop gibt es kein Programm, um das Protokoll anzuzeigen. Es liegt hier:
%1</translation>
    </message>
    <message>
        <source>There is no file manager on this desktop to open the folder. It is here:
%1</source>
        <translation>Auf diesem Desktop gibt es keinen Dateimanager, um den Ordner zu öffnen. Er liegt hier:
%1</translation>
    </message>
    <message>
        <source>The folder to sort into, %1, is not a full path.</source>
        <translation>Der Zielordner %1 ist kein vollständiger Pfad.</translation>
    </message>
    <message>
        <source>The import cannot begin: %1</source>
        <translation>Der Import kann nicht beginnen: %1</translation>
    </message>
    <message>
        <source>The folder to sort into, %1, could not be made: %2</source>
        <translation>Der Zielordner %1 konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Already in the archive</source>
        <translation>Schon im Archiv</translation>
    </message>
    <message>
        <source>Junk left behind</source>
        <translation>Zurückgelassene Hilfsdateien</translation>
    </message>
    <message>
        <source>  and %1 more
</source>
        <translation>  und %1 weitere
</translation>
    </message>
</context>
<context>
    <name>norvane::CAboutDlg</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>norvane::CNorvaneDlg</name>
    <message>
        <source>Input folder</source>
        <translation>Eingabeordner</translation>
    </message>
    <message>
        <source>The folder whose contents are sorted into folders by date. Type its full path, choose it with the button beside it, or drop a folder on the window.</source>
        <translation>Der Ordner, dessen Inhalt nach Datum in Ordner sortiert wird. Geben Sie seinen vollständigen Pfad ein, wählen Sie ihn mit der Schaltfläche daneben, oder ziehen Sie einen Ordner auf das Fenster.</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <comment>Browse for the input folder</comment>
        <translation>Alt+D</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Choose the input folder in a folder chooser.</source>
        <translation>Den Eingabeordner in einem Auswahlfenster wählen.</translation>
    </message>
    <message>
        <source>Choose the input folder (Alt+B)</source>
        <translation>Eingabeordner wählen (Alt+D)</translation>
    </message>
    <message>
        <source>The smallest calendar part that names a group folder: Year gives 2011, Day gives 2011/3/14.</source>
        <translation>Der kleinste Kalenderteil, nach dem ein Gruppenordner benannt wird: Jahr ergibt 2011, Tag ergibt 2011/3/14.</translation>
    </message>
    <message>
        <source>&amp;Multiple Level Folder (Year/Month/Day etc...)</source>
        <translation>&amp;Mehrere Ebenen (Jahr/Monat/Tag usw.)</translation>
    </message>
    <message>
        <source>One folder for each calendar part, one inside the other: 2011/3/14.</source>
        <translation>Ein Ordner je Kalenderteil, einer im anderen: 2011/3/14.</translation>
    </message>
    <message>
        <source>Single &amp;Level Folder   (YearMonthDay etc...)</source>
        <translation>Ei&amp;ne Ebene   (JahrMonatTag usw.)</translation>
    </message>
    <message>
        <source>All calendar parts joined in one folder name: 2011314.</source>
        <translation>Alle Kalenderteile in einem Ordnernamen: 2011314.</translation>
    </message>
    <message>
        <source>Which time of each item decides its group.</source>
        <translation>Welche Zeit eines Elements über seine Gruppe entscheidet.</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>Offers a backup copy, then sorts the input folder.</source>
        <translation>Bietet eine Sicherungskopie an und sortiert dann den Eingabeordner.</translation>
    </message>
    <message>
        <source>Input &amp;Folder</source>
        <translation>&amp;Eingabeordner</translation>
    </message>
    <message>
        <source>Folder Creation Mode:</source>
        <translation>Ordnerstruktur:</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Down to:</source>
        <translation>&amp;Tiefe:</translation>
    </message>
    <message>
        <source>Group by &amp;time:</source>
        <translation>&amp;Zeitstempel:</translation>
    </message>
    <message>
        <source>What happens to the folders inside the input folder: moved whole into their group, left where they are, or sorted in their turn.</source>
        <translation>Was mit den Ordnern im Eingabeordner geschieht: als Ganzes in ihre Gruppe verschoben, belassen, wo sie sind, oder ihrerseits sortiert.</translation>
    </message>
    <message>
        <source>S&amp;ubFolder:</source>
        <translation>&amp;Unterordner:</translation>
    </message>
    <message>
        <source>Last Modified </source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Last Accessed</source>
        <translation>Geöffnet</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Don&apos;t Move</source>
        <translation>Nicht verschieben</translation>
    </message>
    <message>
        <source>Recursive</source>
        <translation>Rekursiv</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Sekunde</translation>
    </message>
    <message>
        <source>&amp;Zero-padded numbers (2011/03/14)</source>
        <translation>Z&amp;weistellige Zahlen (2011/03/14)</translation>
    </message>
    <message>
        <source>Group folder names with two-digit months, days and times: 2011/03/14.</source>
        <translation>Gruppenordner mit zweistelligen Monaten, Tagen und Uhrzeiten benennen: 2011/03/14.</translation>
    </message>
    <message>
        <source>Make a backup &amp;copy first</source>
        <translation>Erst Sicherungs&amp;kopie</translation>
    </message>
    <message>
        <source>Copies the input folder beside it before the sort, to a new folder each time.</source>
        <translation>Kopiert den Eingabeordner vor dem Sortieren daneben, jedes Mal in einen neuen Ordner.</translation>
    </message>
    <message>
        <source>Date Taken</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>Undo Last &amp;Run...</source>
        <translation>Lauf &amp;rückgängig...</translation>
    </message>
    <message>
        <source>Moves what the last sort of the input folder placed back to where it was, after saying how many items will go back.</source>
        <translation>Bringt zurück, was das letzte Sortieren des Eingabeordners einsortiert hat, nachdem es gesagt hat, wie viele Elemente zurückkehren.</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>&amp;Vorschau...</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Shows what a sort of the input folder would do, without changing anything; the sort can be started from there.</source>
        <translation>Zeigt, was ein Sortieren des Eingabeordners tun würde, ohne etwas zu ändern; das Sortieren lässt sich von dort starten.</translation>
    </message>
    <message>
        <source>Several folders are imported into one folder: name it in &quot;Sort into:&quot;, or take the further sources off the list.</source>
        <translation>Mehrere Ordner werden in einen Ordner importiert: Geben Sie ihn unter „Zielordner:“ an oder nehmen Sie die weiteren Quellen von der Liste.</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Says what Start will do with the folders named under More options; a click opens them.</source>
        <translation>Sagt, was Starten mit den unter „Weitere Optionen“ genannten Ordnern tun wird; ein Klick öffnet sie.</translation>
    </message>
    <message>
        <source>Several sources need a folder to sort into</source>
        <translation>Mehrere Quellen brauchen einen Zielordner</translation>
    </message>
    <message>
        <source>Start moves the files into %1</source>
        <translation>Starten verschiebt die Dateien nach %1</translation>
    </message>
    <message>
        <source>Start copies the files into %1</source>
        <translation>Starten kopiert die Dateien nach %1</translation>
    </message>
</context>
<context>
    <name>norvane::ConflictDialog</name>
    <message>
        <source>a folder</source>
        <translation>einen Ordner</translation>
    </message>
    <message>
        <source>a file</source>
        <translation>eine Datei</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Pfad:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Modified:</source>
        <translation>Geändert:</translation>
    </message>
    <message>
        <source>Name Already Taken</source>
        <translation>Name bereits vergeben</translation>
    </message>
    <message>
        <source>The destination already has %1 named &quot;%2&quot;.</source>
        <translation>Am Ziel gibt es bereits %1 namens „%2“.</translation>
    </message>
    <message>
        <source>Item being copied</source>
        <translation>Element, das kopiert wird</translation>
    </message>
    <message>
        <source>Item being sorted</source>
        <translation>Element, das einsortiert wird</translation>
    </message>
    <message>
        <source>Item already there</source>
        <translation>Element, das schon dort ist</translation>
    </message>
    <message>
        <source>&amp;Do this for all conflicts</source>
        <translation>&amp;Für alle Konflikte so verfahren</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>Über&amp;springen</translation>
    </message>
    <message>
        <source>&amp;Keep both</source>
        <translation>&amp;Beide behalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>A file and a folder cannot replace each other.</source>
        <translation>Eine Datei und ein Ordner können einander nicht ersetzen.</translation>
    </message>
    <message>
        <source>The two files are identical: the same size and the same bytes.</source>
        <translation>Die beiden Dateien sind identisch: gleiche Größe und gleiche Bytes.</translation>
    </message>
</context>
<context>
    <name>norvane::DateSourcesBox</name>
    <message>
        <source>Date taken from, in this order</source>
        <translation>Aufnahmedatum aus, in dieser Reihenfolge</translation>
    </message>
    <message>
        <source>The photo&apos;s or video&apos;s own date</source>
        <translation>Das eigene Datum des Fotos oder Videos</translation>
    </message>
    <message>
        <source>The date the camera or phone wrote into the file.</source>
        <translation>Das Datum, das Kamera oder Telefon in die Datei geschrieben hat.</translation>
    </message>
    <message>
        <source>An export&apos;s JSON file beside it</source>
        <translation>Die JSON-Datei eines Exports daneben</translation>
    </message>
    <message>
        <source>The date taken that a photo export wrote into IMG_0003.jpg.json.</source>
        <translation>Das Aufnahmedatum, das ein Fotoexport in IMG_0003.jpg.json geschrieben hat.</translation>
    </message>
    <message>
        <source>The date in the file name</source>
        <translation>Das Datum im Dateinamen</translation>
    </message>
    <message>
        <source>The date phones and messengers write into names such as IMG_20190314_123005.jpg.</source>
        <translation>Das Datum, das Telefone und Messenger in Namen wie IMG_20190314_123005.jpg schreiben.</translation>
    </message>
    <message>
        <source>The modification time</source>
        <translation>Die Änderungszeit</translation>
    </message>
    <message>
        <source>When the file was last written.</source>
        <translation>Wann die Datei zuletzt geschrieben wurde.</translation>
    </message>
</context>
<context>
    <name>norvane::FileNameOptions</name>
    <message>
        <source>Ne&amp;w file names:</source>
        <translation>&amp;Benennung der Dateien:</translation>
    </message>
    <message>
        <source>Keep the names</source>
        <translation>Namen behalten</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Eigene…</translation>
    </message>
    <message>
        <source>The names the files get: their own, or as a template of your own says.</source>
        <translation>Die Namen der Dateien: ihre eigenen, oder wie eine eigene Vorlage es sagt.</translation>
    </message>
    <message>
        <source>File name template</source>
        <translation>Vorlage für Dateinamen</translation>
    </message>
    <message>
        <source>How the files are renamed: the tokens of the folder names, {name} the file&apos;s own name, {n} a count that makes a taken name free; the extension is kept. %Y%m%d-%H%M%S gives 20190314-123005.jpg.</source>
        <translation>Wie die Dateien umbenannt werden: die Platzhalter der Ordnernamen, {name} der eigene Name der Datei, {n} eine Zahl, die einen vergebenen Namen frei macht; die Endung bleibt. %Y%m%d-%H%M%S ergibt 20190314-123005.jpg.</translation>
    </message>
    <message>
        <source>Lower-case e&amp;xtension</source>
        <translation>Endung in Kleinbuc&amp;hstaben</translation>
    </message>
    <message>
        <source>Writes the extension of a renamed file in lower case: IMG_1.JPG becomes 20190314-123005.jpg.</source>
        <translation>Schreibt die Endung einer umbenannten Datei klein: aus IMG_1.JPG wird 20190314-123005.jpg.</translation>
    </message>
    <message>
        <source>The file name template cannot be used: %1.</source>
        <translation>Die Vorlage für Dateinamen ist nicht verwendbar: %1.</translation>
    </message>
</context>
<context>
    <name>norvane::MoreOptions</name>
    <message>
        <source>More &amp;options</source>
        <translation>Weitere O&amp;ptionen</translation>
    </message>
    <message>
        <source>More options</source>
        <translation>Weitere Optionen</translation>
    </message>
    <message>
        <source>Shows or hides the folder and file names, the clock shift, the day&apos;s start and where dates taken are read from.</source>
        <translation>Zeigt oder verbirgt die Ordner- und Dateinamen, die Zeitverschiebung, den Tagesbeginn und woher Aufnahmedaten gelesen werden.</translation>
    </message>
    <message>
        <source>Folder &amp;names:</source>
        <translation>&amp;Ordnernamen:</translation>
    </message>
    <message>
        <source>As chosen above</source>
        <translation>Wie oben gewählt</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Eigene…</translation>
    </message>
    <message>
        <source>The group folders&apos; names: as the depth, the layout and the zero-padding above say, or as a template of your own says.</source>
        <translation>Die Namen der Gruppenordner: wie Tiefe, Ebenen und zweistellige Zahlen oben es sagen, oder wie eine eigene Vorlage es sagt.</translation>
    </message>
    <message>
        <source>Folder name template</source>
        <translation>Vorlage für Ordnernamen</translation>
    </message>
    <message>
        <source>How the group folders are named: %Y year, %m month, %d day, %B month name, {camera}, {kind}, {ext}; a / starts a folder inside. %Y/%m %B/%d gives 2019/03 March/14.</source>
        <translation>Wie die Gruppenordner heißen: %Y Jahr, %m Monat, %d Tag, %B Monatsname, {camera}, {kind}, {ext}; ein / beginnt einen Ordner darin. %Y/%m %B/%d ergibt 2019/03 März/14.</translation>
    </message>
    <message>
        <source>The folder and the name the first item of the input folder would get.</source>
        <translation>Der Ordner und der Name, die das erste Element des Eingabeordners bekäme.</translation>
    </message>
    <message>
        <source>The folder name template cannot be used: %1.</source>
        <translation>Die Vorlage für Ordnernamen ist nicht verwendbar: %1.</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>Beispiel: %1</translation>
    </message>
</context>
<context>
    <name>norvane::ErrorDialog</name>
    <message>
        <source>Item Not Placed</source>
        <translation>Element nicht einsortiert</translation>
    </message>
    <message>
        <source>An item could not be copied.</source>
        <translation>Ein Element konnte nicht kopiert werden.</translation>
    </message>
    <message>
        <source>An item could not be placed.</source>
        <translation>Ein Element konnte nicht einsortiert werden.</translation>
    </message>
    <message>
        <source>Item:</source>
        <translation>Element:</translation>
    </message>
    <message>
        <source>Destination:</source>
        <translation>Ziel:</translation>
    </message>
    <message>
        <source>Cause:</source>
        <translation>Ursache:</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>Über&amp;springen</translation>
    </message>
    <message>
        <source>Skip &amp;all</source>
        <translation>&amp;Alle überspringen</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>An&amp;halten</translation>
    </message>
</context>
<context>
    <name>norvane::ItemText</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
</context>
<context>
    <name>norvane::PeriodChart</name>
    <message>
        <source>Items per month</source>
        <translation>Elemente pro Monat</translation>
    </message>
    <message>
        <source>Items per year</source>
        <translation>Elemente pro Jahr</translation>
    </message>
</context>
<context>
    <name>norvane::PlanModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elemente</translation>
    </message>
    <message>
        <source>Goes to</source>
        <translation>Kommt nach</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Left where they are</source>
        <translation>Bleiben, wo sie sind</translation>
    </message>
    <message>
        <source>new folder</source>
        <translation>neuer Ordner</translation>
    </message>
    <message>
        <source>cannot be placed: %1</source>
        <translation>kann nicht einsortiert werden: %1</translation>
    </message>
    <message>
        <source>name taken</source>
        <translation>Name vergeben</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>date taken from the file</source>
        <translation>Aufnahmedatum aus der Datei</translation>
    </message>
    <message>
        <source>date from the export&apos;s JSON file</source>
        <translation>Datum aus der JSON-Datei des Exports</translation>
    </message>
    <message>
        <source>date from file name</source>
        <translation>Datum aus dem Dateinamen</translation>
    </message>
    <message>
        <source>date from modification time</source>
        <translation>Datum der letzten Änderung</translation>
    </message>
    <message>
        <source>merged into the folder there</source>
        <translation>mit dem Ordner dort zusammengeführt</translation>
    </message>
    <message>
        <source>replaces the file there</source>
        <translation>ersetzt die Datei dort</translation>
    </message>
    <message>
        <source>keep both</source>
        <translation>beide behalten</translation>
    </message>
    <message>
        <source>already in the archive</source>
        <translation>bereits im Archiv</translation>
    </message>
    <message>
        <source>newer than the run</source>
        <translation>neuer als der Lauf</translation>
    </message>
    <message>
        <source>a group folder of an earlier sort</source>
        <translation>ein Gruppenordner eines früheren Laufs</translation>
    </message>
    <message>
        <source>a subfolder, which stays as SubFolder says</source>
        <translation>ein Unterordner, der laut Unterordner-Einstellung bleibt</translation>
    </message>
    <message>
        <source>no group folder to go to</source>
        <translation>kein Gruppenordner, in den es käme</translation>
    </message>
    <message>
        <source>could not be read: %1</source>
        <translation>konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>a sidecar, which stays with its photo or video</source>
        <translation>eine Begleitdatei, die bei ihrem Foto oder Video bleibt</translation>
    </message>
    <message>
        <source>clock shifted %1</source>
        <translation>Uhr um %1 verschoben</translation>
    </message>
    <message>
        <source>junk, which stays behind</source>
        <translation>Überbleibsel, die zurückbleiben</translation>
    </message>
</context>
<context>
    <name>norvane::PreviewWindow</name>
    <message>
        <source>Preview - %1</source>
        <translation>Vorschau - %1</translation>
    </message>
    <message>
        <source>A sort of %1 would do this; nothing has changed yet.</source>
        <translation>Ein Sortieren von %1 würde dies tun; noch wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Planned group folders</source>
        <translation>Geplante Gruppenordner</translation>
    </message>
    <message>
        <source>The group folders the sort would make or fill, with the number of items going into each; expand one to see its items, where each comes from and whether its name is taken. The items left where they are come last.</source>
        <translation>Die Gruppenordner, die das Sortieren anlegen oder füllen würde, mit der Zahl der Elemente darin; ein aufgeklappter Ordner zeigt seine Elemente, woher jedes kommt und ob sein Name schon vergeben ist. Die Elemente, die bleiben, wo sie sind, stehen am Ende.</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>Closes the preview and sorts the folder with these settings, offering a backup copy first.</source>
        <translation>Schließt die Vorschau und sortiert den Ordner mit diesen Einstellungen; zuerst wird eine Sicherungskopie angeboten.</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Closes the preview; nothing is changed.</source>
        <translation>Schließt die Vorschau; nichts wird geändert.</translation>
    </message>
    <message>
        <source>Items to place: %1   Group folders to make: %2   Names taken: %3   Items that cannot be placed: %4   Left alone (newer than the run): %5   Items left alone: %6</source>
        <translation>Einzusortieren: %1   Anzulegende Gruppenordner: %2   Namen vergeben: %3   Nicht einsortierbar: %4   Belassen (neuer als der Lauf): %5   Bleiben, wo sie sind: %6</translation>
    </message>
    <message>
        <source>Picture of the selected item</source>
        <translation>Bild des gewählten Elements</translation>
    </message>
    <message>
        <source>An import into %1 would do this; nothing has changed yet.</source>
        <translation>Ein Import in %1 würde Folgendes tun; noch wurde nichts verändert.</translation>
    </message>
    <message>
        <source>Already in the archive: %1</source>
        <translation>Schon im Archiv: %1</translation>
    </message>
    <message>
        <source>Junk left behind: %1</source>
        <translation>Zurückgelassene Hilfsdateien: %1</translation>
    </message>
</context>
<context>
    <name>norvane::ProgressWindow</name>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Making the backup copy...</source>
        <translation>Sicherungskopie wird erstellt...</translation>
    </message>
    <message>
        <source>Sorting...</source>
        <translation>Wird sortiert...</translation>
    </message>
    <message>
        <source>Files copied: %1</source>
        <translation>Kopierte Dateien: %1</translation>
    </message>
    <message>
        <source>Copied: %1</source>
        <translation>Kopiert: %1</translation>
    </message>
    <message>
        <source>Items done: %1</source>
        <translation>Erledigte Elemente: %1</translation>
    </message>
    <message>
        <source>%1 of %2 so far</source>
        <translation>%1 von bisher %2</translation>
    </message>
    <message>
        <source>%1 of %2 (%3%)</source>
        <translation>%1 von %2 (%3 %)</translation>
    </message>
    <message>
        <source>Time left: about %1</source>
        <translation>Verbleibende Zeit: etwa %1</translation>
    </message>
    <message>
        <source>Now: %1</source>
        <translation>Gerade: %1</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten...</translation>
    </message>
    <message>
        <source>Taking the run back...</source>
        <translation>Lauf wird rückgängig gemacht...</translation>
    </message>
    <message>
        <source>Looking at what a sort would do...</source>
        <translation>Ermittle, was ein Sortieren tun würde...</translation>
    </message>
    <message>
        <source>Items looked at: %1</source>
        <translation>Angesehene Elemente: %1</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>Importieren...</translation>
    </message>
    <message>
        <source>Listing the sources...</source>
        <translation>Die Quellen werden aufgelistet...</translation>
    </message>
    <message>
        <source>Files: %1 of %2 (%3%)</source>
        <translation>Dateien: %1 von %2 (%3 %)</translation>
    </message>
    <message>
        <source>Bytes: %1 of %2</source>
        <translation>Bytes: %1 von %2</translation>
    </message>
</context>
<context>
    <name>norvane::DateText</name>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>norvane::LastRunLine</name>
    <message>
        <source>month</source>
        <translation>Monat</translation>
    </message>
    <message>
        <source>day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>second</source>
        <translation>Sekunde</translation>
    </message>
    <message>
        <source>year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>time created</source>
        <translation>Erstellungszeit</translation>
    </message>
    <message>
        <source>time last accessed</source>
        <translation>Zeit des letzten Zugriffs</translation>
    </message>
    <message>
        <source>date taken</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>time last modified</source>
        <translation>Zeit der letzten Änderung</translation>
    </message>
    <message>
        <source>nested folders</source>
        <translation>verschachtelte Ordner</translation>
    </message>
    <message>
        <source>joined names</source>
        <translation>Namen zusammengesetzt</translation>
    </message>
    <message>
        <source>zero-padded</source>
        <translation>mit Nullen</translation>
    </message>
    <message>
        <source>plain numbers</source>
        <translation>einfache Zahlen</translation>
    </message>
    <message>
        <source>subfolders left alone</source>
        <translation>Unterordner bleiben</translation>
    </message>
    <message>
        <source>subfolders sorted too</source>
        <translation>Unterordner mitsortiert</translation>
    </message>
    <message>
        <source>subfolders moved</source>
        <translation>Unterordner verschoben</translation>
    </message>
    <message>
        <source>Settings of the last run</source>
        <translation>Einstellungen des letzten Laufs</translation>
    </message>
    <message>
        <source>Shown when the input folder was sorted before with other choices than these; its link sets the choices of that run.</source>
        <translation>Erscheint, wenn der Eingabeordner schon einmal mit anderen Einstellungen als diesen sortiert wurde; sein Link übernimmt die Einstellungen jenes Laufs.</translation>
    </message>
    <message>
        <source>Sorted on %1 by %2:</source>
        <translation>Am %1 sortiert nach %2:</translation>
    </message>
    <message>
        <source>use these settings</source>
        <translation>Einstellungen übernehmen</translation>
    </message>
    <message>
        <source>folder names as chosen above</source>
        <translation>Ordnernamen wie oben gewählt</translation>
    </message>
    <message>
        <source>folders %1</source>
        <translation>Ordnern %1</translation>
    </message>
    <message>
        <source>file names kept</source>
        <translation>behaltenen Dateinamen</translation>
    </message>
    <message>
        <source>files named %1, lower-case extension</source>
        <translation>Dateinamen %1, Endung klein</translation>
    </message>
    <message>
        <source>files named %1</source>
        <translation>Dateinamen %1</translation>
    </message>
</context>
<context>
    <name>norvane::ImportOptions</name>
    <message>
        <source>Sort into</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>A folder to copy or move the input folder&apos;s files into, sorted into its group folders. Empty: the input folder itself is sorted.</source>
        <translation>Ein Ordner, in den die Dateien des Eingabeordners kopiert oder verschoben werden, einsortiert in seine Gruppenordner. Leer: Der Eingabeordner selbst wird sortiert.</translation>
    </message>
    <message>
        <source>the input folder itself</source>
        <translation>der Eingabeordner selbst</translation>
    </message>
    <message>
        <source>Browse for the folder to sort into</source>
        <translation>Zielordner suchen</translation>
    </message>
    <message>
        <source>Choose the folder to sort into in a folder chooser.</source>
        <translation>Den Zielordner in einer Ordnerauswahl wählen.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Copy or move</source>
        <translation>Kopieren oder verschieben</translation>
    </message>
    <message>
        <source>Copy: the files are copied into the folder to sort into, and the sources stay as they are. Move: each file leaves its source only once it has arrived whole.</source>
        <translation>Kopieren: Die Dateien werden in den Zielordner kopiert, die Quellen bleiben, wie sie sind. Verschieben: Jede Datei verlässt ihre Quelle erst, wenn sie vollständig angekommen ist.</translation>
    </message>
    <message>
        <source>Extra sources</source>
        <translation>Weitere Quellen</translation>
    </message>
    <message>
        <source>Further folders imported together with the input folder, one a row. Drop several folders on the window or add them with the button beside the list.</source>
        <translation>Weitere Ordner, die zusammen mit dem Eingabeordner importiert werden, einer pro Zeile. Ziehen Sie mehrere Ordner auf das Fenster oder fügen Sie sie mit der Schaltfläche neben der Liste hinzu.</translation>
    </message>
    <message>
        <source>Add folder...</source>
        <translation>Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Choose a further folder to import in a folder chooser.</source>
        <translation>Einen weiteren zu importierenden Ordner in einer Ordnerauswahl wählen.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove source</source>
        <translation>Quelle entfernen</translation>
    </message>
    <message>
        <source>Takes the chosen sources off the list.</source>
        <translation>Nimmt die gewählten Quellen von der Liste.</translation>
    </message>
    <message>
        <source>Sort &amp;into:</source>
        <translation>Zie&amp;lordner:</translation>
    </message>
    <message>
        <source>&amp;Extra sources:</source>
        <translation>Weitere &amp;Quellen:</translation>
    </message>
    <message>
        <source>Choose the folder to sort into</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message>
        <source>Choose a further folder to import</source>
        <translation>Weiteren Ordner zum Importieren wählen</translation>
    </message>
</context>
</TS>
