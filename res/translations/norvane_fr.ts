<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ClockOptions</name>
    <message>
        <source>A clock shift moves the dates taken read from the photos: choose Date Taken under Group by time, or empty the clock shift.</source>
        <translation>Un décalage d’horloge décale les dates de prise de vue lues dans les photos : choisissez « Prise de vue » sous Horodatage, ou videz le décalage d’horloge.</translation>
    </message>
    <message>
        <source>Clock s&amp;hift:</source>
        <translation>Déca&amp;lage d’horloge :</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>Moves the dates taken read from the photos: +01:00 for every photo, Canon EOS 5D=-00:30 for one camera&apos;s; several separated by semicolons. The files are not changed.</source>
        <translation>Décale les dates de prise de vue lues dans les photos : +01:00 pour chaque photo, Canon EOS 5D=-00:30 pour celles d’un appareil ; plusieurs séparés par des points-virgules. Les fichiers ne sont pas modifiés.</translation>
    </message>
    <message>
        <source>D&amp;ay starts at:</source>
        <translation>Début du jo&amp;ur :</translation>
    </message>
    <message>
        <source>A time before it counts for the day before, so a night out stays in one folder.</source>
        <translation>Une heure antérieure compte pour la veille : une nuit de fête reste dans un seul dossier.</translation>
    </message>
    <message>
        <source>The day&apos;s start &quot;%1&quot; is not a time of day. Write it as 04:00, from 00:00 to 23:59.</source>
        <translation>Le début du jour « %1 » n’est pas une heure. Écrivez-le sous la forme 04:00, de 00:00 à 23:59.</translation>
    </message>
    <message>
        <source>The clock shift &quot;%1&quot; is not understood. Write it as +01:00 or -00:30:15 for every photo, or as MODEL=+01:00 for one camera&apos;s.</source>
        <translation>Le décalage d’horloge « %1 » n’est pas compris. Écrivez-le sous la forme +01:00 ou -00:30:15 pour chaque photo, ou MODÈLE=+01:00 pour celles d’un appareil.</translation>
    </message>
</context>
<context>
    <name>Engine</name>
    <message>
        <source>Continue Without Backup?</source>
        <translation>Continuer sans copie de sauvegarde ?</translation>
    </message>
    <message>
        <source>We strongly recommended you backup before start!</source>
        <translation>Nous vous recommandons vivement de faire une copie de sauvegarde avant de commencer !</translation>
    </message>
    <message>
        <source>The destination folder is a subfolder of the source folder.</source>
        <translation>Le dossier de destination est un sous-dossier du dossier source.</translation>
    </message>
    <message>
        <source>The item changed while it was being copied; it was left where it is.</source>
        <translation>L’élément a changé pendant sa copie ; il est resté à sa place.</translation>
    </message>
    <message>
        <source>Items of this kind cannot be copied.</source>
        <translation>Les éléments de ce type ne peuvent pas être copiés.</translation>
    </message>
    <message>
        <source>A folder on the destination&apos;s path is a link or a file.</source>
        <translation>Un dossier du chemin de destination est un lien ou un fichier.</translation>
    </message>
    <message>
        <source>Unknown transfer error.</source>
        <translation>Erreur de transfert inconnue.</translation>
    </message>
    <message>
        <source>No folder was given.</source>
        <translation>Aucun dossier n’a été indiqué.</translation>
    </message>
    <message>
        <source>Type a full path or pick the folder with ...</source>
        <translation>Saisissez un chemin complet ou choisissez le dossier avec ...</translation>
    </message>
    <message>
        <source>&apos;%1&apos; does not exist.</source>
        <translation>« %1 » n’existe pas.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder.</source>
        <translation>« %1 » n’est pas un dossier.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the top of the file system: sorting it would scramble the whole system. Choose the folder that holds the files to sort.</source>
        <translation>« %1 » est la racine du système de fichiers : le trier mettrait tout le système sens dessus dessous. Choisissez le dossier qui contient les fichiers à trier.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is your home folder: sorting it would scramble your settings and hidden files. Choose a folder inside it.</source>
        <translation>« %1 » est votre dossier personnel : le trier mettrait sens dessus dessous vos réglages et vos fichiers cachés. Choisissez un dossier qu’il contient.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds your home folder: sorting it would scramble your home folder with everything else. Choose a folder inside your home folder.</source>
        <translation>« %1 » contient votre dossier personnel : le trier mettrait sens dessus dessous votre dossier personnel et tout le reste. Choisissez un dossier dans votre dossier personnel.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a system folder: sorting it would break the system. Choose a folder of your own.</source>
        <translation>« %1 » est un dossier système : le trier endommagerait le système. Choisissez un dossier à vous.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds the home folders of the users: sorting it would scramble every one of them. Choose a folder inside your home folder.</source>
        <translation>« %1 » contient les dossiers personnels des utilisateurs : le trier les mettrait tous sens dessus dessous. Choisissez un dossier dans votre dossier personnel.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is where drives are mounted: sorting it would scramble every drive mounted there. Choose a folder on the drive itself.</source>
        <translation>Les lecteurs sont montés dans « %1 » : le trier mettrait sens dessus dessous chaque lecteur monté là. Choisissez un dossier sur le lecteur lui-même.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the home folder of a user of this system: sorting it would scramble that user&apos;s settings and hidden files. Choose a folder inside it.</source>
        <translation>« %1 » est le dossier personnel d’un utilisateur de ce système : le trier mettrait sens dessus dessous ses réglages et ses fichiers cachés. Choisissez un dossier qu’il contient.</translation>
    </message>
    <message>
        <source>it was changed or replaced after the run</source>
        <translation>il a été modifié ou remplacé après le tri</translation>
    </message>
    <message>
        <source>it is no longer where the run put it</source>
        <translation>il n’est plus là où le tri l’a placé</translation>
    </message>
    <message>
        <source>its old name is taken</source>
        <translation>son ancien nom est déjà pris</translation>
    </message>
    <message>
        <source>a folder on its path is now a link or a file</source>
        <translation>un dossier de son chemin est maintenant un lien ou un fichier</translation>
    </message>
    <message>
        <source>it could not be moved</source>
        <translation>il n’a pas pu être déplacé</translation>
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
        <translation>À &amp;propos de Norvane...</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Disque plein</translation>
    </message>
    <message>
        <source>%1 while accessing %2.</source>
        <translation>%1 lors de l’accès à %2.</translation>
    </message>
    <message>
        <source>About Norvane</source>
        <translation>À propos de Norvane</translation>
    </message>
    <message>
        <source>Norvane, Version 1.0</source>
        <translation>Norvane, version 1.0</translation>
    </message>
    <message>
        <source>Please select source path</source>
        <translation>Veuillez choisir le dossier source</translation>
    </message>
    <message>
        <source>All done, Click Ok to open output.</source>
        <translation>Terminé. Cliquez sur OK pour ouvrir le dossier.</translation>
    </message>
    <message>
        <source>Stopped. Items already placed stay where they are.</source>
        <translation>Arrêté. Les éléments déjà rangés restent à leur place.</translation>
    </message>
    <message>
        <source>The sort has ended, but not every item was placed.</source>
        <translation>Le tri est terminé, mais tous les éléments n’ont pas été rangés.</translation>
    </message>
    <message>
        <source>Placed</source>
        <translation>Rangés</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignorés</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>En échec</translation>
    </message>
    <message>
        <source>Left alone (newer than the run)</source>
        <translation>Laissés en place (plus récents que le tri)</translation>
    </message>
    <message>
        <source>Left alone (changed since it was listed)</source>
        <translation>Laissés en place (modifiés depuis l’inventaire)</translation>
    </message>
    <message>
        <source>Folders removed</source>
        <translation>Dossiers supprimés</translation>
    </message>
    <message>
        <source>
Backup: %1
</source>
        <translation>
Copie de sauvegarde : %1
</translation>
    </message>
    <message>
        <source>
Backup: %1 (not complete)
</source>
        <translation>
Copie de sauvegarde : %1 (incomplète)
</translation>
    </message>
    <message>
        <source>
Backup: none made
</source>
        <translation>
Copie de sauvegarde : aucune faite
</translation>
    </message>
    <message>
        <source>
Click OK to open the folder, or Show Log to see every step.</source>
        <translation>
Cliquez sur OK pour ouvrir le dossier, ou sur « Afficher le journal » pour voir chaque étape.</translation>
    </message>
    <message>
        <source>Show &amp;Log</source>
        <translation>Afficher le &amp;journal</translation>
    </message>
    <message>
        <source>Grouped by date taken</source>
        <translation>Groupés par date de prise de vue</translation>
    </message>
    <message>
        <source>Grouped by date from an export&apos;s JSON file</source>
        <translation>Groupés par la date du fichier JSON d&apos;un export</translation>
    </message>
    <message>
        <source>Grouped by date in the file name</source>
        <translation>Groupés par la date du nom de fichier</translation>
    </message>
    <message>
        <source>Grouped by modification time (no date taken)</source>
        <translation>Groupés par date de modification (pas de date de prise de vue)</translation>
    </message>
    <message>
        <source>Sidecars with their photo or video</source>
        <translation>Fichiers annexes avec leur photo ou vidéo</translation>
    </message>
    <message>
        <source>%1: merged into a folder that was there before
</source>
        <translation>%1 : fusionné avec un dossier qui existait déjà
</translation>
    </message>
    <message>
        <source>... and %1 more
</source>
        <translation>... et %1 de plus
</translation>
    </message>
    <message>
        <source>
The run replaced %1 file(s) with the items it placed: those files cannot come back.
</source>
        <translation>
Le tri a remplacé %1 fichier(s) par les éléments qu’il a rangés : ces fichiers ne peuvent pas être récupérés.
</translation>
    </message>
    <message>
        <source>Stopped. Items already moved back stay where they are; Undo Last Run... again finishes the undo.</source>
        <translation>Arrêté. Les éléments déjà remis en place y restent ; relancer « Annuler le tri... » termine l’annulation.</translation>
    </message>
    <message>
        <source>The journal of the last run of %1 cannot be read: %2</source>
        <translation>Le registre du dernier tri de %1 est illisible : %2</translation>
    </message>
    <message>
        <source>The journal of the last run of %1 cannot be read (line %2): %3</source>
        <translation>Le registre du dernier tri de %1 est illisible (ligne %2) : %3</translation>
    </message>
    <message>
        <source>%1 is not the folder the last run sorted any more: it was moved or replaced. Type the folder&apos;s new path in the box.</source>
        <translation>%1 n’est plus le dossier trié par le dernier tri : il a été déplacé ou remplacé. Saisissez le nouveau chemin du dossier dans le champ.</translation>
    </message>
    <message>
        <source>Undo the sort of %1 made on %2?

</source>
        <translation>Annuler le tri de %1 effectué le %2 ?

</translation>
    </message>
    <message>
        <source>Undo the import into %1 made on %2?

</source>
        <translation>Annuler l’importation dans %1 effectuée le %2 ?

</translation>
    </message>
    <message>
        <source>Items going back</source>
        <translation>Éléments remis en place</translation>
    </message>
    <message>
        <source>Items staying where they are</source>
        <translation>Éléments qui restent à leur place</translation>
    </message>
    <message>
        <source>Moved back</source>
        <translation>Remis en place</translation>
    </message>
    <message>
        <source>Copies removed</source>
        <translation>Copies supprimées</translation>
    </message>
    <message>
        <source>Sources restored from the archive</source>
        <translation>Sources restaurées depuis l’archive</translation>
    </message>
    <message>
        <source>Already back</source>
        <translation>Déjà en place</translation>
    </message>
    <message>
        <source>Stayed</source>
        <translation>Restés</translation>
    </message>
    <message>
        <source>Group folders removed</source>
        <translation>Dossiers de groupe supprimés</translation>
    </message>
    <message>
        <source>Folders made again</source>
        <translation>Dossiers recréés</translation>
    </message>
    <message>
        <source>
Click OK to close, or Show Log to see every step.</source>
        <translation>
Cliquez sur OK pour fermer, ou sur « Afficher le journal » pour voir chaque étape.</translation>
    </message>
    <message>
        <source>No run of %1 is left to take back.</source>
        <translation>Il ne reste aucun tri de %1 à annuler.</translation>
    </message>
    <message>
        <source>The run of %1 was taken back.</source>
        <translation>Le tri du %1 a été annulé.</translation>
    </message>
    <message>
        <source>The run of %1 was taken back, but not every item went back.</source>
        <translation>Le tri du %1 a été annulé, mais tous les éléments n’ont pas été remis en place.</translation>
    </message>
    <message>
        <source>
Not moved back:
</source>
        <translation>
Non remis en place :
</translation>
    </message>
    <message>
        <source>The last run of %1 is still going. Take it back when it has ended.</source>
        <translation>Le dernier tri de %1 est toujours en cours. Annulez-le quand il sera terminé.</translation>
    </message>
    <message>
        <source>This desktop opens folders with Norvane itself, so the folder is not opened. It is here:
%1</source>
        <translation>Ce bureau ouvre les dossiers avec Norvane lui-même ; le dossier n’est donc pas ouvert. Il se trouve ici :
%1</translation>
    </message>
    <message>
        <source>There is no program on this desktop to show the log. It is here:
%1</source>
        <translation>Aucun programme de ce bureau ne peut afficher le journal. Il se trouve ici :
%1</translation>
    </message>
    <message>
        <source>There is no file manager on this desktop to open the folder. It is here:
%1</source>
        <translation>Aucun gestionnaire de fichiers de ce bureau ne peut ouvrir le dossier. Il se trouve ici :
%1</translation>
    </message>
    <message>
        <source>The folder to sort into, %1, is not a full path.</source>
        <translation>Le dossier de destination, %1, n’est pas un chemin complet.</translation>
    </message>
    <message>
        <source>The import cannot begin: %1</source>
        <translation>L’import ne peut pas commencer : %1</translation>
    </message>
    <message>
        <source>The folder to sort into, %1, could not be made: %2</source>
        <translation>Le dossier de destination, %1, n’a pas pu être créé : %2</translation>
    </message>
    <message>
        <source>Already in the archive</source>
        <translation>Déjà dans l’archive</translation>
    </message>
    <message>
        <source>Junk left behind</source>
        <translation>Fichiers parasites laissés sur place</translation>
    </message>
    <message>
        <source>  and %1 more
</source>
        <translation>  et %1 de plus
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
        <translation>Dossier source</translation>
    </message>
    <message>
        <source>The folder whose contents are sorted into folders by date. Type its full path, choose it with the button beside it, or drop a folder on the window.</source>
        <translation>Le dossier dont le contenu est trié par date dans des dossiers. Saisissez son chemin complet, choisissez-le avec le bouton d’à côté, ou déposez un dossier sur la fenêtre.</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <comment>Browse for the input folder</comment>
        <translation>Alt+R</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Choose the input folder in a folder chooser.</source>
        <translation>Choisir le dossier source dans un sélecteur de dossiers.</translation>
    </message>
    <message>
        <source>Choose the input folder (Alt+B)</source>
        <translation>Choisir le dossier source (Alt+R)</translation>
    </message>
    <message>
        <source>The smallest calendar part that names a group folder: Year gives 2011, Day gives 2011/3/14.</source>
        <translation>La plus petite unité du calendrier qui nomme un dossier de groupe : Année donne 2011, Jour donne 2011/3/14.</translation>
    </message>
    <message>
        <source>&amp;Multiple Level Folder (Year/Month/Day etc...)</source>
        <translation>&amp;Plusieurs niveaux (Année/Mois/Jour etc.)</translation>
    </message>
    <message>
        <source>One folder for each calendar part, one inside the other: 2011/3/14.</source>
        <translation>Un dossier par unité du calendrier, l’un dans l’autre : 2011/3/14.</translation>
    </message>
    <message>
        <source>Single &amp;Level Folder   (YearMonthDay etc...)</source>
        <translation>Un seul &amp;niveau   (AnnéeMoisJour etc.)</translation>
    </message>
    <message>
        <source>All calendar parts joined in one folder name: 2011314.</source>
        <translation>Toutes les unités du calendrier réunies dans un seul nom de dossier : 2011314.</translation>
    </message>
    <message>
        <source>Which time of each item decides its group.</source>
        <translation>Quelle date de chaque élément décide de son groupe.</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Démarrer</translation>
    </message>
    <message>
        <source>Offers a backup copy, then sorts the input folder.</source>
        <translation>Propose une copie de sauvegarde, puis trie le dossier source.</translation>
    </message>
    <message>
        <source>Input &amp;Folder</source>
        <translation>Dossier &amp;source</translation>
    </message>
    <message>
        <source>Folder Creation Mode:</source>
        <translation>Structure des dossiers :</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>&amp;Down to:</source>
        <translation>&amp;Jusqu’à :</translation>
    </message>
    <message>
        <source>Group by &amp;time:</source>
        <translation>&amp;Horodatage :</translation>
    </message>
    <message>
        <source>What happens to the folders inside the input folder: moved whole into their group, left where they are, or sorted in their turn.</source>
        <translation>Ce que deviennent les dossiers du dossier source : déplacés en entier dans leur groupe, laissés à leur place, ou triés à leur tour.</translation>
    </message>
    <message>
        <source>S&amp;ubFolder:</source>
        <translation>S&amp;ous-dossiers :</translation>
    </message>
    <message>
        <source>Last Modified </source>
        <translation>Modification</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Création</translation>
    </message>
    <message>
        <source>Last Accessed</source>
        <translation>Dernier accès</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Don&apos;t Move</source>
        <translation>Ne pas déplacer</translation>
    </message>
    <message>
        <source>Recursive</source>
        <translation>Récursif</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Année</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mois</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Jour</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Seconde</translation>
    </message>
    <message>
        <source>&amp;Zero-padded numbers (2011/03/14)</source>
        <translation>Nombres à deux &amp;chiffres (2011/03/14)</translation>
    </message>
    <message>
        <source>Group folder names with two-digit months, days and times: 2011/03/14.</source>
        <translation>Noms des dossiers de groupe avec mois, jours et heures sur deux chiffres : 2011/03/14.</translation>
    </message>
    <message>
        <source>Make a backup &amp;copy first</source>
        <translation>Sauve&amp;garde d’abord</translation>
    </message>
    <message>
        <source>Copies the input folder beside it before the sort, to a new folder each time.</source>
        <translation>Copie le dossier source à côté de lui avant le tri, dans un nouveau dossier à chaque fois.</translation>
    </message>
    <message>
        <source>Date Taken</source>
        <translation>Prise de vue</translation>
    </message>
    <message>
        <source>Undo Last &amp;Run...</source>
        <translation>Annuler le &amp;tri...</translation>
    </message>
    <message>
        <source>Moves what the last sort of the input folder placed back to where it was, after saying how many items will go back.</source>
        <translation>Remet à leur place d’origine les éléments rangés par le dernier tri du dossier source, après avoir indiqué combien d’éléments seront remis en place.</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>&amp;Aperçu...</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Shows what a sort of the input folder would do, without changing anything; the sort can be started from there.</source>
        <translation>Montre ce que ferait un tri du dossier source, sans rien modifier ; le tri peut être lancé depuis l’aperçu.</translation>
    </message>
    <message>
        <source>Several folders are imported into one folder: name it in &quot;Sort into:&quot;, or take the further sources off the list.</source>
        <translation>Plusieurs dossiers sont importés dans un seul : indiquez-le dans « Trier vers : », ou retirez les sources additionnelles de la liste.</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Says what Start will do with the folders named under More options; a click opens them.</source>
        <translation>Indique ce que Démarrer fera des dossiers nommés dans les options supplémentaires ; un clic les ouvre.</translation>
    </message>
    <message>
        <source>Several sources need a folder to sort into</source>
        <translation>Plusieurs sources demandent un dossier de destination</translation>
    </message>
    <message>
        <source>Start moves the files into %1</source>
        <translation>Démarrer déplace les fichiers vers %1</translation>
    </message>
    <message>
        <source>Start copies the files into %1</source>
        <translation>Démarrer copie les fichiers vers %1</translation>
    </message>
</context>
<context>
    <name>norvane::ConflictDialog</name>
    <message>
        <source>a folder</source>
        <translation>un dossier</translation>
    </message>
    <message>
        <source>a file</source>
        <translation>un fichier</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Chemin :</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source>Modified:</source>
        <translation>Modifié le :</translation>
    </message>
    <message>
        <source>Name Already Taken</source>
        <translation>Nom déjà pris</translation>
    </message>
    <message>
        <source>The destination already has %1 named &quot;%2&quot;.</source>
        <translation>La destination contient déjà %1 nommé « %2 ».</translation>
    </message>
    <message>
        <source>Item being copied</source>
        <translation>Élément en cours de copie</translation>
    </message>
    <message>
        <source>Item being sorted</source>
        <translation>Élément en cours de tri</translation>
    </message>
    <message>
        <source>Item already there</source>
        <translation>Élément déjà présent</translation>
    </message>
    <message>
        <source>&amp;Do this for all conflicts</source>
        <translation>&amp;Appliquer à tous les conflits</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Remplacer</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message>
        <source>&amp;Keep both</source>
        <translation>&amp;Garder les deux</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>A file and a folder cannot replace each other.</source>
        <translation>Un fichier et un dossier ne peuvent pas se remplacer l’un l’autre.</translation>
    </message>
    <message>
        <source>The two files are identical: the same size and the same bytes.</source>
        <translation>Les deux fichiers sont identiques : même taille et mêmes octets.</translation>
    </message>
</context>
<context>
    <name>norvane::DateSourcesBox</name>
    <message>
        <source>Date taken from, in this order</source>
        <translation>Date de prise de vue tirée de, dans cet ordre</translation>
    </message>
    <message>
        <source>The photo&apos;s or video&apos;s own date</source>
        <translation>La date propre à la photo ou à la vidéo</translation>
    </message>
    <message>
        <source>The date the camera or phone wrote into the file.</source>
        <translation>La date que l&apos;appareil photo ou le téléphone a écrite dans le fichier.</translation>
    </message>
    <message>
        <source>An export&apos;s JSON file beside it</source>
        <translation>Le fichier JSON d&apos;un export à côté</translation>
    </message>
    <message>
        <source>The date taken that a photo export wrote into IMG_0003.jpg.json.</source>
        <translation>La date de prise de vue qu&apos;un export de photos a écrite dans IMG_0003.jpg.json.</translation>
    </message>
    <message>
        <source>The date in the file name</source>
        <translation>La date dans le nom du fichier</translation>
    </message>
    <message>
        <source>The date phones and messengers write into names such as IMG_20190314_123005.jpg.</source>
        <translation>La date que les téléphones et les messageries écrivent dans des noms comme IMG_20190314_123005.jpg.</translation>
    </message>
    <message>
        <source>The modification time</source>
        <translation>La date de modification</translation>
    </message>
    <message>
        <source>When the file was last written.</source>
        <translation>La dernière fois que le fichier a été écrit.</translation>
    </message>
</context>
<context>
    <name>norvane::FileNameOptions</name>
    <message>
        <source>Ne&amp;w file names:</source>
        <translation>Noms des &amp;fichiers :</translation>
    </message>
    <message>
        <source>Keep the names</source>
        <translation>Garder les noms</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personnalisé…</translation>
    </message>
    <message>
        <source>The names the files get: their own, or as a template of your own says.</source>
        <translation>Les noms des fichiers : les leurs, ou comme le dit votre propre modèle.</translation>
    </message>
    <message>
        <source>File name template</source>
        <translation>Modèle des noms de fichier</translation>
    </message>
    <message>
        <source>How the files are renamed: the tokens of the folder names, {name} the file&apos;s own name, {n} a count that makes a taken name free; the extension is kept. %Y%m%d-%H%M%S gives 20190314-123005.jpg.</source>
        <translation>Comment les fichiers sont renommés : les jetons des noms de dossier, {name} le nom du fichier, {n} un compteur qui libère un nom déjà pris ; l’extension est gardée. %Y%m%d-%H%M%S donne 20190314-123005.jpg.</translation>
    </message>
    <message>
        <source>Lower-case e&amp;xtension</source>
        <translation>E&amp;xtension en minuscules</translation>
    </message>
    <message>
        <source>Writes the extension of a renamed file in lower case: IMG_1.JPG becomes 20190314-123005.jpg.</source>
        <translation>Écrit l’extension d’un fichier renommé en minuscules : IMG_1.JPG devient 20190314-123005.jpg.</translation>
    </message>
    <message>
        <source>The file name template cannot be used: %1.</source>
        <translation>Le modèle des noms de fichier est inutilisable : %1.</translation>
    </message>
</context>
<context>
    <name>norvane::MoreOptions</name>
    <message>
        <source>More &amp;options</source>
        <translation>Options supplé&amp;mentaires</translation>
    </message>
    <message>
        <source>More options</source>
        <translation>Options supplémentaires</translation>
    </message>
    <message>
        <source>Shows or hides the folder and file names, the clock shift, the day&apos;s start and where dates taken are read from.</source>
        <translation>Affiche ou masque les noms des dossiers et des fichiers, le décalage d’horloge, le début du jour et la provenance des dates de prise de vue.</translation>
    </message>
    <message>
        <source>Folder &amp;names:</source>
        <translation>Noms des dossi&amp;ers :</translation>
    </message>
    <message>
        <source>As chosen above</source>
        <translation>Comme choisi ci-dessus</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personnalisé…</translation>
    </message>
    <message>
        <source>The group folders&apos; names: as the depth, the layout and the zero-padding above say, or as a template of your own says.</source>
        <translation>Les noms des dossiers de groupe : comme le disent la profondeur, les niveaux et les nombres à deux chiffres ci-dessus, ou comme le dit votre propre modèle.</translation>
    </message>
    <message>
        <source>Folder name template</source>
        <translation>Modèle des noms de dossier</translation>
    </message>
    <message>
        <source>How the group folders are named: %Y year, %m month, %d day, %B month name, {camera}, {kind}, {ext}; a / starts a folder inside. %Y/%m %B/%d gives 2019/03 March/14.</source>
        <translation>Comment les dossiers de groupe sont nommés : %Y année, %m mois, %d jour, %B nom du mois, {camera}, {kind}, {ext} ; une / commence un dossier à l’intérieur. %Y/%m %B/%d donne 2019/03 mars/14.</translation>
    </message>
    <message>
        <source>The folder and the name the first item of the input folder would get.</source>
        <translation>Le dossier et le nom que recevrait le premier élément du dossier source.</translation>
    </message>
    <message>
        <source>The folder name template cannot be used: %1.</source>
        <translation>Le modèle des noms de dossier est inutilisable : %1.</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>Exemple : %1</translation>
    </message>
</context>
<context>
    <name>norvane::ErrorDialog</name>
    <message>
        <source>Item Not Placed</source>
        <translation>Élément non rangé</translation>
    </message>
    <message>
        <source>An item could not be copied.</source>
        <translation>Un élément n’a pas pu être copié.</translation>
    </message>
    <message>
        <source>An item could not be placed.</source>
        <translation>Un élément n’a pas pu être rangé.</translation>
    </message>
    <message>
        <source>Item:</source>
        <translation>Élément :</translation>
    </message>
    <message>
        <source>Destination:</source>
        <translation>Destination :</translation>
    </message>
    <message>
        <source>Cause:</source>
        <translation>Cause :</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message>
        <source>Skip &amp;all</source>
        <translation>Ignorer &amp;tout</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>A&amp;rrêter</translation>
    </message>
</context>
<context>
    <name>norvane::ItemText</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 octets)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
</context>
<context>
    <name>norvane::PeriodChart</name>
    <message>
        <source>Items per month</source>
        <translation>Éléments par mois</translation>
    </message>
    <message>
        <source>Items per year</source>
        <translation>Éléments par année</translation>
    </message>
</context>
<context>
    <name>norvane::PlanModel</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Éléments</translation>
    </message>
    <message>
        <source>Goes to</source>
        <translation>Va dans</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Remarque</translation>
    </message>
    <message>
        <source>Left where they are</source>
        <translation>Laissés à leur place</translation>
    </message>
    <message>
        <source>new folder</source>
        <translation>nouveau dossier</translation>
    </message>
    <message>
        <source>cannot be placed: %1</source>
        <translation>ne peut pas être rangé : %1</translation>
    </message>
    <message>
        <source>name taken</source>
        <translation>nom déjà pris</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1 ; %2</translation>
    </message>
    <message>
        <source>date taken from the file</source>
        <translation>date de prise de vue tirée du fichier</translation>
    </message>
    <message>
        <source>date from the export&apos;s JSON file</source>
        <translation>date du fichier JSON de l&apos;export</translation>
    </message>
    <message>
        <source>date from file name</source>
        <translation>date tirée du nom de fichier</translation>
    </message>
    <message>
        <source>date from modification time</source>
        <translation>date de modification</translation>
    </message>
    <message>
        <source>merged into the folder there</source>
        <translation>fusionné avec le dossier présent</translation>
    </message>
    <message>
        <source>replaces the file there</source>
        <translation>remplace le fichier présent</translation>
    </message>
    <message>
        <source>keep both</source>
        <translation>garder les deux</translation>
    </message>
    <message>
        <source>already in the archive</source>
        <translation>déjà dans l’archive</translation>
    </message>
    <message>
        <source>newer than the run</source>
        <translation>plus récent que le tri</translation>
    </message>
    <message>
        <source>a group folder of an earlier sort</source>
        <translation>un dossier de groupe d’un tri précédent</translation>
    </message>
    <message>
        <source>a subfolder, which stays as SubFolder says</source>
        <translation>un sous-dossier, qui reste en place selon le réglage Sous-dossiers</translation>
    </message>
    <message>
        <source>no group folder to go to</source>
        <translation>aucun dossier de groupe où aller</translation>
    </message>
    <message>
        <source>could not be read: %1</source>
        <translation>illisible : %1</translation>
    </message>
    <message>
        <source>a sidecar, which stays with its photo or video</source>
        <translation>un fichier annexe, qui reste avec sa photo ou vidéo</translation>
    </message>
    <message>
        <source>clock shifted %1</source>
        <translation>horloge décalée de %1</translation>
    </message>
    <message>
        <source>junk, which stays behind</source>
        <translation>des restes, qui restent sur place</translation>
    </message>
</context>
<context>
    <name>norvane::PreviewWindow</name>
    <message>
        <source>Preview - %1</source>
        <translation>Aperçu - %1</translation>
    </message>
    <message>
        <source>A sort of %1 would do this; nothing has changed yet.</source>
        <translation>Voici ce que ferait un tri de %1 ; rien n’a encore été modifié.</translation>
    </message>
    <message>
        <source>Planned group folders</source>
        <translation>Dossiers de groupe prévus</translation>
    </message>
    <message>
        <source>The group folders the sort would make or fill, with the number of items going into each; expand one to see its items, where each comes from and whether its name is taken. The items left where they are come last.</source>
        <translation>Les dossiers de groupe que le tri créerait ou remplirait, avec le nombre d’éléments qui iraient dans chacun ; dépliez-en un pour voir ses éléments, la provenance de chacun et si son nom est déjà pris. Les éléments laissés à leur place viennent en dernier.</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Démarrer</translation>
    </message>
    <message>
        <source>Closes the preview and sorts the folder with these settings, offering a backup copy first.</source>
        <translation>Ferme l’aperçu et trie le dossier avec ces réglages, en proposant d’abord une copie de sauvegarde.</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Closes the preview; nothing is changed.</source>
        <translation>Ferme l’aperçu ; rien n’est modifié.</translation>
    </message>
    <message>
        <source>Items to place: %1   Group folders to make: %2   Names taken: %3   Items that cannot be placed: %4   Left alone (newer than the run): %5   Items left alone: %6</source>
        <translation>À ranger : %1   Dossiers de groupe à créer : %2   Noms déjà pris : %3   Impossibles à ranger : %4   Laissés en place (plus récents que le tri) : %5   Laissés à leur place : %6</translation>
    </message>
    <message>
        <source>Picture of the selected item</source>
        <translation>Image de l’élément sélectionné</translation>
    </message>
    <message>
        <source>An import into %1 would do this; nothing has changed yet.</source>
        <translation>Un import dans %1 ferait ceci ; rien n’a encore changé.</translation>
    </message>
    <message>
        <source>Already in the archive: %1</source>
        <translation>Déjà dans l’archive : %1</translation>
    </message>
    <message>
        <source>Junk left behind: %1</source>
        <translation>Fichiers parasites laissés sur place : %1</translation>
    </message>
</context>
<context>
    <name>norvane::ProgressWindow</name>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 octets)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Making the backup copy...</source>
        <translation>Création de la copie de sauvegarde...</translation>
    </message>
    <message>
        <source>Sorting...</source>
        <translation>Tri en cours...</translation>
    </message>
    <message>
        <source>Files copied: %1</source>
        <translation>Fichiers copiés : %1</translation>
    </message>
    <message>
        <source>Copied: %1</source>
        <translation>Copié : %1</translation>
    </message>
    <message>
        <source>Items done: %1</source>
        <translation>Éléments traités : %1</translation>
    </message>
    <message>
        <source>%1 of %2 so far</source>
        <translation>%1 sur %2 pour l’instant</translation>
    </message>
    <message>
        <source>%1 of %2 (%3%)</source>
        <translation>%1 sur %2 (%3 %)</translation>
    </message>
    <message>
        <source>Time left: about %1</source>
        <translation>Temps restant : environ %1</translation>
    </message>
    <message>
        <source>Now: %1</source>
        <translation>En cours : %1</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Arrêt en cours...</translation>
    </message>
    <message>
        <source>Taking the run back...</source>
        <translation>Annulation du tri...</translation>
    </message>
    <message>
        <source>Looking at what a sort would do...</source>
        <translation>Examen de ce que ferait un tri...</translation>
    </message>
    <message>
        <source>Items looked at: %1</source>
        <translation>Éléments examinés : %1</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>Import...</translation>
    </message>
    <message>
        <source>Listing the sources...</source>
        <translation>Liste des sources...</translation>
    </message>
    <message>
        <source>Files: %1 of %2 (%3%)</source>
        <translation>Fichiers : %1 sur %2 (%3 %)</translation>
    </message>
    <message>
        <source>Bytes: %1 of %2</source>
        <translation>Octets : %1 sur %2</translation>
    </message>
</context>
<context>
    <name>norvane::DateText</name>
    <message>
        <source>%1, %2</source>
        <translation>%1 à %2</translation>
    </message>
</context>
<context>
    <name>norvane::LastRunLine</name>
    <message>
        <source>month</source>
        <translation>mois</translation>
    </message>
    <message>
        <source>day</source>
        <translation>jour</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>heure</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minute</translation>
    </message>
    <message>
        <source>second</source>
        <translation>seconde</translation>
    </message>
    <message>
        <source>year</source>
        <translation>année</translation>
    </message>
    <message>
        <source>time created</source>
        <translation>date de création</translation>
    </message>
    <message>
        <source>time last accessed</source>
        <translation>date du dernier accès</translation>
    </message>
    <message>
        <source>date taken</source>
        <translation>date de prise de vue</translation>
    </message>
    <message>
        <source>time last modified</source>
        <translation>date de dernière modification</translation>
    </message>
    <message>
        <source>nested folders</source>
        <translation>dossiers imbriqués</translation>
    </message>
    <message>
        <source>joined names</source>
        <translation>noms accolés</translation>
    </message>
    <message>
        <source>zero-padded</source>
        <translation>avec zéros</translation>
    </message>
    <message>
        <source>plain numbers</source>
        <translation>nombres simples</translation>
    </message>
    <message>
        <source>subfolders left alone</source>
        <translation>sous-dossiers laissés en place</translation>
    </message>
    <message>
        <source>subfolders sorted too</source>
        <translation>sous-dossiers triés aussi</translation>
    </message>
    <message>
        <source>subfolders moved</source>
        <translation>sous-dossiers déplacés</translation>
    </message>
    <message>
        <source>Settings of the last run</source>
        <translation>Réglages du dernier tri</translation>
    </message>
    <message>
        <source>Shown when the input folder was sorted before with other choices than these; its link sets the choices of that run.</source>
        <translation>Affiché quand le dossier d’entrée a déjà été trié avec d’autres choix que ceux-ci ; son lien reprend les choix de ce tri.</translation>
    </message>
    <message>
        <source>Sorted on %1 by %2:</source>
        <translation>Trié le %1 par %2 :</translation>
    </message>
    <message>
        <source>use these settings</source>
        <translation>utiliser ces réglages</translation>
    </message>
    <message>
        <source>folder names as chosen above</source>
        <translation>noms de dossier choisis ci-dessus</translation>
    </message>
    <message>
        <source>folders %1</source>
        <translation>dossiers %1</translation>
    </message>
    <message>
        <source>file names kept</source>
        <translation>noms de fichier gardés</translation>
    </message>
    <message>
        <source>files named %1, lower-case extension</source>
        <translation>fichiers nommés %1, extension en minuscules</translation>
    </message>
    <message>
        <source>files named %1</source>
        <translation>fichiers nommés %1</translation>
    </message>
</context>
<context>
    <name>norvane::ImportOptions</name>
    <message>
        <source>Sort into</source>
        <translation>Trier vers</translation>
    </message>
    <message>
        <source>A folder to copy or move the input folder&apos;s files into, sorted into its group folders. Empty: the input folder itself is sorted.</source>
        <translation>Un dossier dans lequel copier ou déplacer les fichiers du dossier d’entrée, rangés dans ses dossiers de groupe. Vide : le dossier d’entrée lui-même est trié.</translation>
    </message>
    <message>
        <source>the input folder itself</source>
        <translation>le dossier d’entrée lui-même</translation>
    </message>
    <message>
        <source>Browse for the folder to sort into</source>
        <translation>Parcourir pour le dossier de destination</translation>
    </message>
    <message>
        <source>Choose the folder to sort into in a folder chooser.</source>
        <translation>Choisir le dossier de destination dans un sélecteur de dossiers.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Copy or move</source>
        <translation>Copier ou déplacer</translation>
    </message>
    <message>
        <source>Copy: the files are copied into the folder to sort into, and the sources stay as they are. Move: each file leaves its source only once it has arrived whole.</source>
        <translation>Copier : les fichiers sont copiés dans le dossier de destination et les sources restent telles quelles. Déplacer : chaque fichier ne quitte sa source qu’une fois arrivé entier.</translation>
    </message>
    <message>
        <source>Extra sources</source>
        <translation>Sources additionnelles</translation>
    </message>
    <message>
        <source>Further folders imported together with the input folder, one a row. Drop several folders on the window or add them with the button beside the list.</source>
        <translation>D’autres dossiers importés avec le dossier d’entrée, un par ligne. Déposez plusieurs dossiers sur la fenêtre ou ajoutez-les avec le bouton à côté de la liste.</translation>
    </message>
    <message>
        <source>Add folder...</source>
        <translation>Ajouter un dossier...</translation>
    </message>
    <message>
        <source>Choose a further folder to import in a folder chooser.</source>
        <translation>Choisir un autre dossier à importer dans un sélecteur de dossiers.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Remove source</source>
        <translation>Retirer la source</translation>
    </message>
    <message>
        <source>Takes the chosen sources off the list.</source>
        <translation>Retire de la liste les sources choisies.</translation>
    </message>
    <message>
        <source>Sort &amp;into:</source>
        <translation>Trier &amp;vers :</translation>
    </message>
    <message>
        <source>&amp;Extra sources:</source>
        <translation>Sources addit&amp;ionnelles :</translation>
    </message>
    <message>
        <source>Choose the folder to sort into</source>
        <translation>Choisir le dossier de destination</translation>
    </message>
    <message>
        <source>Choose a further folder to import</source>
        <translation>Choisir un autre dossier à importer</translation>
    </message>
</context>
</TS>
