<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>ClockOptions</name>
    <message>
        <source>A clock shift moves the dates taken read from the photos: choose Date Taken under Group by time, or empty the clock shift.</source>
        <translation>Un desfase del reloj desplaza las fechas de captura leídas de las fotos: elija «Fecha de captura» en Marca de tiempo, o vacíe el desfase del reloj.</translation>
    </message>
    <message>
        <source>Clock s&amp;hift:</source>
        <translation>Desfase del re&amp;loj:</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguno</translation>
    </message>
    <message>
        <source>Moves the dates taken read from the photos: +01:00 for every photo, Canon EOS 5D=-00:30 for one camera&apos;s; several separated by semicolons. The files are not changed.</source>
        <translation>Desplaza las fechas de captura leídas de las fotos: +01:00 para todas las fotos, Canon EOS 5D=-00:30 para las de una cámara; varios separados por punto y coma. Los archivos no se modifican.</translation>
    </message>
    <message>
        <source>D&amp;ay starts at:</source>
        <translation>El día empie&amp;za a las:</translation>
    </message>
    <message>
        <source>A time before it counts for the day before, so a night out stays in one folder.</source>
        <translation>Una hora anterior cuenta para el día anterior, así una noche de fiesta queda en una sola carpeta.</translation>
    </message>
    <message>
        <source>The day&apos;s start &quot;%1&quot; is not a time of day. Write it as 04:00, from 00:00 to 23:59.</source>
        <translation>El comienzo del día «%1» no es una hora. Escríbalo como 04:00, de 00:00 a 23:59.</translation>
    </message>
    <message>
        <source>The clock shift &quot;%1&quot; is not understood. Write it as +01:00 or -00:30:15 for every photo, or as MODEL=+01:00 for one camera&apos;s.</source>
        <translation>El desfase del reloj «%1» no se entiende. Escríbalo como +01:00 o -00:30:15 para todas las fotos, o como MODELO=+01:00 para las de una cámara.</translation>
    </message>
</context>
<context>
    <name>Engine</name>
    <message>
        <source>Continue Without Backup?</source>
        <translation>¿Continuar sin copia de seguridad?</translation>
    </message>
    <message>
        <source>We strongly recommended you backup before start!</source>
        <translation>¡Le recomendamos encarecidamente hacer una copia de seguridad antes de empezar!</translation>
    </message>
    <message>
        <source>The destination folder is a subfolder of the source folder.</source>
        <translation>La carpeta de destino es una subcarpeta de la carpeta de origen.</translation>
    </message>
    <message>
        <source>The item changed while it was being copied; it was left where it is.</source>
        <translation>El elemento cambió mientras se copiaba; se ha dejado donde está.</translation>
    </message>
    <message>
        <source>Items of this kind cannot be copied.</source>
        <translation>Los elementos de este tipo no se pueden copiar.</translation>
    </message>
    <message>
        <source>A folder on the destination&apos;s path is a link or a file.</source>
        <translation>Una carpeta de la ruta de destino es un enlace o un archivo.</translation>
    </message>
    <message>
        <source>Unknown transfer error.</source>
        <translation>Error de transferencia desconocido.</translation>
    </message>
    <message>
        <source>No folder was given.</source>
        <translation>No se ha indicado ninguna carpeta.</translation>
    </message>
    <message>
        <source>Type a full path or pick the folder with ...</source>
        <translation>Escriba una ruta completa o elija la carpeta con ...</translation>
    </message>
    <message>
        <source>&apos;%1&apos; does not exist.</source>
        <translation>«%1» no existe.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder.</source>
        <translation>«%1» no es una carpeta.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the top of the file system: sorting it would scramble the whole system. Choose the folder that holds the files to sort.</source>
        <translation>«%1» es la raíz del sistema de archivos: ordenarla desbarataría todo el sistema. Elija la carpeta que contiene los archivos que quiere ordenar.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is your home folder: sorting it would scramble your settings and hidden files. Choose a folder inside it.</source>
        <translation>«%1» es su carpeta personal: ordenarla desbarataría su configuración y sus archivos ocultos. Elija una carpeta dentro de ella.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds your home folder: sorting it would scramble your home folder with everything else. Choose a folder inside your home folder.</source>
        <translation>«%1» contiene su carpeta personal: ordenarla desbarataría su carpeta personal y todo lo demás. Elija una carpeta dentro de su carpeta personal.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a system folder: sorting it would break the system. Choose a folder of your own.</source>
        <translation>«%1» es una carpeta del sistema: ordenarla dañaría el sistema. Elija una carpeta propia.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds the home folders of the users: sorting it would scramble every one of them. Choose a folder inside your home folder.</source>
        <translation>«%1» contiene las carpetas personales de los usuarios: ordenarla las desbarataría todas. Elija una carpeta dentro de su carpeta personal.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is where drives are mounted: sorting it would scramble every drive mounted there. Choose a folder on the drive itself.</source>
        <translation>En «%1» se montan las unidades: ordenarla desbarataría todas las unidades montadas allí. Elija una carpeta de la propia unidad.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the home folder of a user of this system: sorting it would scramble that user&apos;s settings and hidden files. Choose a folder inside it.</source>
        <translation>«%1» es la carpeta personal de un usuario de este sistema: ordenarla desbarataría su configuración y sus archivos ocultos. Elija una carpeta dentro de ella.</translation>
    </message>
    <message>
        <source>it was changed or replaced after the run</source>
        <translation>se modificó o se reemplazó después de la ordenación</translation>
    </message>
    <message>
        <source>it is no longer where the run put it</source>
        <translation>ya no está donde lo dejó la ordenación</translation>
    </message>
    <message>
        <source>its old name is taken</source>
        <translation>su nombre anterior ya está ocupado</translation>
    </message>
    <message>
        <source>a folder on its path is now a link or a file</source>
        <translation>una carpeta de su ruta es ahora un enlace o un archivo</translation>
    </message>
    <message>
        <source>it could not be moved</source>
        <translation>no se pudo mover</translation>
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
        <translation>&amp;Acerca de Norvane...</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Disco lleno</translation>
    </message>
    <message>
        <source>%1 while accessing %2.</source>
        <translation>%1 al acceder a %2.</translation>
    </message>
    <message>
        <source>About Norvane</source>
        <translation>Acerca de Norvane</translation>
    </message>
    <message>
        <source>Norvane, Version 1.0</source>
        <translation>Norvane, versión 1.0</translation>
    </message>
    <message>
        <source>Please select source path</source>
        <translation>Elija la carpeta de origen</translation>
    </message>
    <message>
        <source>All done, Click Ok to open output.</source>
        <translation>Terminado. Pulse Aceptar para abrir la carpeta.</translation>
    </message>
    <message>
        <source>Stopped. Items already placed stay where they are.</source>
        <translation>Detenido. Los elementos ya colocados se quedan donde están.</translation>
    </message>
    <message>
        <source>The sort has ended, but not every item was placed.</source>
        <translation>La ordenación ha terminado, pero no se han colocado todos los elementos.</translation>
    </message>
    <message>
        <source>Placed</source>
        <translation>Colocados</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Omitidos</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fallidos</translation>
    </message>
    <message>
        <source>Left alone (newer than the run)</source>
        <translation>Sin tocar (más recientes que la ordenación)</translation>
    </message>
    <message>
        <source>Left alone (changed since it was listed)</source>
        <translation>Sin tocar (cambiados desde que se listaron)</translation>
    </message>
    <message>
        <source>Folders removed</source>
        <translation>Carpetas eliminadas</translation>
    </message>
    <message>
        <source>
Backup: %1
</source>
        <translation>
Copia de seguridad: %1
</translation>
    </message>
    <message>
        <source>
Backup: %1 (not complete)
</source>
        <translation>
Copia de seguridad: %1 (incompleta)
</translation>
    </message>
    <message>
        <source>
Backup: none made
</source>
        <translation>
Copia de seguridad: ninguna hecha
</translation>
    </message>
    <message>
        <source>
Click OK to open the folder, or Show Log to see every step.</source>
        <translation>
Pulse Aceptar para abrir la carpeta, o «Ver el registro» para ver cada paso.</translation>
    </message>
    <message>
        <source>Show &amp;Log</source>
        <translation>Ver el &amp;registro</translation>
    </message>
    <message>
        <source>Grouped by date taken</source>
        <translation>Agrupados por fecha de captura</translation>
    </message>
    <message>
        <source>Grouped by date from an export&apos;s JSON file</source>
        <translation>Agrupados por la fecha del archivo JSON de una exportación</translation>
    </message>
    <message>
        <source>Grouped by date in the file name</source>
        <translation>Agrupados por la fecha del nombre de archivo</translation>
    </message>
    <message>
        <source>Grouped by modification time (no date taken)</source>
        <translation>Agrupados por fecha de modificación (sin fecha de captura)</translation>
    </message>
    <message>
        <source>Sidecars with their photo or video</source>
        <translation>Archivos complementarios con su foto o vídeo</translation>
    </message>
    <message>
        <source>%1: merged into a folder that was there before
</source>
        <translation>%1: fusionada con una carpeta que ya existía
</translation>
    </message>
    <message>
        <source>... and %1 more
</source>
        <translation>... y %1 más
</translation>
    </message>
    <message>
        <source>
The run replaced %1 file(s) with the items it placed: those files cannot come back.
</source>
        <translation>
La ordenación reemplazó %1 archivo(s) por los elementos que colocó: esos archivos no se pueden recuperar.
</translation>
    </message>
    <message>
        <source>Stopped. Items already moved back stay where they are; Undo Last Run... again finishes the undo.</source>
        <translation>Detenido. Los elementos ya devueltos se quedan donde están; volver a usar «Deshacer...» termina de deshacerla.</translation>
    </message>
    <message>
        <source>The journal of the last run of %1 cannot be read: %2</source>
        <translation>No se puede leer el diario de la última ordenación de %1: %2</translation>
    </message>
    <message>
        <source>The journal of the last run of %1 cannot be read (line %2): %3</source>
        <translation>No se puede leer el diario de la última ordenación de %1 (línea %2): %3</translation>
    </message>
    <message>
        <source>%1 is not the folder the last run sorted any more: it was moved or replaced. Type the folder&apos;s new path in the box.</source>
        <translation>%1 ya no es la carpeta que ordenó la última ordenación: se movió o se reemplazó. Escriba la nueva ruta de la carpeta en el cuadro.</translation>
    </message>
    <message>
        <source>Undo the sort of %1 made on %2?

</source>
        <translation>¿Deshacer la ordenación de %1 hecha el %2?

</translation>
    </message>
    <message>
        <source>Undo the import into %1 made on %2?

</source>
        <translation>¿Deshacer la importación a %1 hecha el %2?

</translation>
    </message>
    <message>
        <source>Items going back</source>
        <translation>Elementos que vuelven</translation>
    </message>
    <message>
        <source>Items staying where they are</source>
        <translation>Elementos que se quedan donde están</translation>
    </message>
    <message>
        <source>Moved back</source>
        <translation>Devueltos</translation>
    </message>
    <message>
        <source>Copies removed</source>
        <translation>Copias eliminadas</translation>
    </message>
    <message>
        <source>Sources restored from the archive</source>
        <translation>Originales restaurados desde el archivo</translation>
    </message>
    <message>
        <source>Already back</source>
        <translation>Ya devueltos</translation>
    </message>
    <message>
        <source>Stayed</source>
        <translation>Sin mover</translation>
    </message>
    <message>
        <source>Group folders removed</source>
        <translation>Carpetas de grupo eliminadas</translation>
    </message>
    <message>
        <source>Folders made again</source>
        <translation>Carpetas recreadas</translation>
    </message>
    <message>
        <source>
Click OK to close, or Show Log to see every step.</source>
        <translation>
Pulse Aceptar para cerrar, o «Ver el registro» para ver cada paso.</translation>
    </message>
    <message>
        <source>No run of %1 is left to take back.</source>
        <translation>No queda ninguna ordenación de %1 que deshacer.</translation>
    </message>
    <message>
        <source>The run of %1 was taken back.</source>
        <translation>Se ha deshecho la ordenación del %1.</translation>
    </message>
    <message>
        <source>The run of %1 was taken back, but not every item went back.</source>
        <translation>Se ha deshecho la ordenación del %1, pero no han vuelto todos los elementos.</translation>
    </message>
    <message>
        <source>
Not moved back:
</source>
        <translation>
No devueltos:
</translation>
    </message>
    <message>
        <source>The last run of %1 is still going. Take it back when it has ended.</source>
        <translation>La última ordenación de %1 sigue en curso. Deshágala cuando haya terminado.</translation>
    </message>
    <message>
        <source>This desktop opens folders with Norvane itself, so the folder is not opened. It is here:
%1</source>
        <translation>Este escritorio abre las carpetas con el propio Norvane, así que la carpeta no se abre. Está aquí:
%1</translation>
    </message>
    <message>
        <source>There is no program on this desktop to show the log. It is here:
%1</source>
        <translation>No hay ningún programa en este escritorio para mostrar el registro. Está aquí:
%1</translation>
    </message>
    <message>
        <source>There is no file manager on this desktop to open the folder. It is here:
%1</source>
        <translation>No hay ningún gestor de archivos en este escritorio para abrir la carpeta. Está aquí:
%1</translation>
    </message>
    <message>
        <source>The folder to sort into, %1, is not a full path.</source>
        <translation>La carpeta de destino, %1, no es una ruta completa.</translation>
    </message>
    <message>
        <source>The import cannot begin: %1</source>
        <translation>La importación no puede empezar: %1</translation>
    </message>
    <message>
        <source>The folder to sort into, %1, could not be made: %2</source>
        <translation>La carpeta de destino, %1, no se pudo crear: %2</translation>
    </message>
    <message>
        <source>Already in the archive</source>
        <translation>Ya en el archivo</translation>
    </message>
    <message>
        <source>Junk left behind</source>
        <translation>Archivos basura dejados atrás</translation>
    </message>
    <message>
        <source>  and %1 more
</source>
        <translation>  y %1 más
</translation>
    </message>
</context>
<context>
    <name>norvane::CAboutDlg</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>norvane::CNorvaneDlg</name>
    <message>
        <source>Input folder</source>
        <translation>Carpeta de origen</translation>
    </message>
    <message>
        <source>The folder whose contents are sorted into folders by date. Type its full path, choose it with the button beside it, or drop a folder on the window.</source>
        <translation>La carpeta cuyo contenido se ordena por fecha en carpetas. Escriba su ruta completa, elíjala con el botón de al lado o suelte una carpeta sobre la ventana.</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <comment>Browse for the input folder</comment>
        <translation>Alt+E</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Examinar</translation>
    </message>
    <message>
        <source>Choose the input folder in a folder chooser.</source>
        <translation>Elegir la carpeta de origen en un selector de carpetas.</translation>
    </message>
    <message>
        <source>Choose the input folder (Alt+B)</source>
        <translation>Elegir la carpeta de origen (Alt+E)</translation>
    </message>
    <message>
        <source>The smallest calendar part that names a group folder: Year gives 2011, Day gives 2011/3/14.</source>
        <translation>La unidad de calendario más pequeña que da nombre a una carpeta de grupo: Año da 2011, Día da 2011/3/14.</translation>
    </message>
    <message>
        <source>&amp;Multiple Level Folder (Year/Month/Day etc...)</source>
        <translation>&amp;Varios niveles (Año/Mes/Día etc.)</translation>
    </message>
    <message>
        <source>One folder for each calendar part, one inside the other: 2011/3/14.</source>
        <translation>Una carpeta por cada unidad de calendario, una dentro de otra: 2011/3/14.</translation>
    </message>
    <message>
        <source>Single &amp;Level Folder   (YearMonthDay etc...)</source>
        <translation>Un &amp;solo nivel   (AñoMesDía etc.)</translation>
    </message>
    <message>
        <source>All calendar parts joined in one folder name: 2011314.</source>
        <translation>Todas las unidades de calendario juntas en un solo nombre de carpeta: 2011314.</translation>
    </message>
    <message>
        <source>Which time of each item decides its group.</source>
        <translation>Qué fecha de cada elemento decide su grupo.</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Iniciar</translation>
    </message>
    <message>
        <source>Offers a backup copy, then sorts the input folder.</source>
        <translation>Ofrece una copia de seguridad y después ordena la carpeta de origen.</translation>
    </message>
    <message>
        <source>Input &amp;Folder</source>
        <translation>Carpeta de &amp;origen</translation>
    </message>
    <message>
        <source>Folder Creation Mode:</source>
        <translation>Estructura de carpetas:</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>&amp;Down to:</source>
        <translation>&amp;Hasta:</translation>
    </message>
    <message>
        <source>Group by &amp;time:</source>
        <translation>&amp;Marca de tiempo:</translation>
    </message>
    <message>
        <source>What happens to the folders inside the input folder: moved whole into their group, left where they are, or sorted in their turn.</source>
        <translation>Qué ocurre con las carpetas de la carpeta de origen: se mueven enteras a su grupo, se quedan donde están o se ordenan a su vez.</translation>
    </message>
    <message>
        <source>S&amp;ubFolder:</source>
        <translation>S&amp;ubcarpetas:</translation>
    </message>
    <message>
        <source>Last Modified </source>
        <translation>Modificación</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Creación</translation>
    </message>
    <message>
        <source>Last Accessed</source>
        <translation>Último acceso</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Mover</translation>
    </message>
    <message>
        <source>Don&apos;t Move</source>
        <translation>No mover</translation>
    </message>
    <message>
        <source>Recursive</source>
        <translation>Recursivo</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Año</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Mes</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Día</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minuto</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Segundo</translation>
    </message>
    <message>
        <source>&amp;Zero-padded numbers (2011/03/14)</source>
        <translation>Números con &amp;ceros (2011/03/14)</translation>
    </message>
    <message>
        <source>Group folder names with two-digit months, days and times: 2011/03/14.</source>
        <translation>Nombres de carpetas de grupo con meses, días y horas de dos cifras: 2011/03/14.</translation>
    </message>
    <message>
        <source>Make a backup &amp;copy first</source>
        <translation>&amp;Respaldar antes</translation>
    </message>
    <message>
        <source>Copies the input folder beside it before the sort, to a new folder each time.</source>
        <translation>Copia la carpeta de origen a su lado antes de ordenar, en una carpeta nueva cada vez.</translation>
    </message>
    <message>
        <source>Date Taken</source>
        <translation>Fecha de captura</translation>
    </message>
    <message>
        <source>Undo Last &amp;Run...</source>
        <translation>&amp;Deshacer...</translation>
    </message>
    <message>
        <source>Moves what the last sort of the input folder placed back to where it was, after saying how many items will go back.</source>
        <translation>Devuelve a su sitio lo que colocó la última ordenación de la carpeta de origen, después de indicar cuántos elementos volverán.</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>Vista &amp;previa...</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Shows what a sort of the input folder would do, without changing anything; the sort can be started from there.</source>
        <translation>Muestra lo que haría una ordenación de la carpeta de origen, sin cambiar nada; la ordenación puede iniciarse desde allí.</translation>
    </message>
    <message>
        <source>Several folders are imported into one folder: name it in &quot;Sort into:&quot;, or take the further sources off the list.</source>
        <translation>Varias carpetas se importan en una sola: indíquela en «Destino:» o quite las otras fuentes de la lista.</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importación</translation>
    </message>
    <message>
        <source>Says what Start will do with the folders named under More options; a click opens them.</source>
        <translation>Dice lo que Iniciar hará con las carpetas indicadas en Más opciones; un clic las abre.</translation>
    </message>
    <message>
        <source>Several sources need a folder to sort into</source>
        <translation>Varias fuentes necesitan una carpeta de destino</translation>
    </message>
    <message>
        <source>Start moves the files into %1</source>
        <translation>Iniciar mueve los archivos a %1</translation>
    </message>
    <message>
        <source>Start copies the files into %1</source>
        <translation>Iniciar copia los archivos a %1</translation>
    </message>
</context>
<context>
    <name>norvane::ConflictDialog</name>
    <message>
        <source>a folder</source>
        <translation>una carpeta</translation>
    </message>
    <message>
        <source>a file</source>
        <translation>un archivo</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Ruta:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Tamaño:</translation>
    </message>
    <message>
        <source>Modified:</source>
        <translation>Modificado:</translation>
    </message>
    <message>
        <source>Name Already Taken</source>
        <translation>Nombre ya ocupado</translation>
    </message>
    <message>
        <source>The destination already has %1 named &quot;%2&quot;.</source>
        <translation>El destino ya tiene %1 con el nombre «%2».</translation>
    </message>
    <message>
        <source>Item being copied</source>
        <translation>Elemento que se copia</translation>
    </message>
    <message>
        <source>Item being sorted</source>
        <translation>Elemento que se ordena</translation>
    </message>
    <message>
        <source>Item already there</source>
        <translation>Elemento que ya está allí</translation>
    </message>
    <message>
        <source>&amp;Do this for all conflicts</source>
        <translation>&amp;Aplicar a todos los conflictos</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Reemplazar</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Omitir</translation>
    </message>
    <message>
        <source>&amp;Keep both</source>
        <translation>&amp;Conservar ambos</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>A file and a folder cannot replace each other.</source>
        <translation>Un archivo y una carpeta no pueden reemplazarse entre sí.</translation>
    </message>
    <message>
        <source>The two files are identical: the same size and the same bytes.</source>
        <translation>Los dos archivos son idénticos: el mismo tamaño y los mismos bytes.</translation>
    </message>
</context>
<context>
    <name>norvane::DateSourcesBox</name>
    <message>
        <source>Date taken from, in this order</source>
        <translation>Fecha de captura tomada de, en este orden</translation>
    </message>
    <message>
        <source>The photo&apos;s or video&apos;s own date</source>
        <translation>La fecha propia de la foto o el vídeo</translation>
    </message>
    <message>
        <source>The date the camera or phone wrote into the file.</source>
        <translation>La fecha que la cámara o el teléfono escribió en el archivo.</translation>
    </message>
    <message>
        <source>An export&apos;s JSON file beside it</source>
        <translation>El archivo JSON de una exportación al lado</translation>
    </message>
    <message>
        <source>The date taken that a photo export wrote into IMG_0003.jpg.json.</source>
        <translation>La fecha de captura que una exportación de fotos escribió en IMG_0003.jpg.json.</translation>
    </message>
    <message>
        <source>The date in the file name</source>
        <translation>La fecha en el nombre del archivo</translation>
    </message>
    <message>
        <source>The date phones and messengers write into names such as IMG_20190314_123005.jpg.</source>
        <translation>La fecha que los teléfonos y las aplicaciones de mensajería escriben en nombres como IMG_20190314_123005.jpg.</translation>
    </message>
    <message>
        <source>The modification time</source>
        <translation>La fecha de modificación</translation>
    </message>
    <message>
        <source>When the file was last written.</source>
        <translation>Cuándo se escribió el archivo por última vez.</translation>
    </message>
</context>
<context>
    <name>norvane::FileNameOptions</name>
    <message>
        <source>Ne&amp;w file names:</source>
        <translation>Nom&amp;bres de archivo:</translation>
    </message>
    <message>
        <source>Keep the names</source>
        <translation>Conservar los nombres</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personalizado…</translation>
    </message>
    <message>
        <source>The names the files get: their own, or as a template of your own says.</source>
        <translation>Los nombres de los archivos: los suyos, o como dice una plantilla propia.</translation>
    </message>
    <message>
        <source>File name template</source>
        <translation>Plantilla de nombres de archivo</translation>
    </message>
    <message>
        <source>How the files are renamed: the tokens of the folder names, {name} the file&apos;s own name, {n} a count that makes a taken name free; the extension is kept. %Y%m%d-%H%M%S gives 20190314-123005.jpg.</source>
        <translation>Cómo se renombran los archivos: los comodines de los nombres de carpeta, {name} el nombre del archivo, {n} un contador que libera un nombre ocupado; la extensión se conserva. %Y%m%d-%H%M%S da 20190314-123005.jpg.</translation>
    </message>
    <message>
        <source>Lower-case e&amp;xtension</source>
        <translation>E&amp;xtensión en minúsculas</translation>
    </message>
    <message>
        <source>Writes the extension of a renamed file in lower case: IMG_1.JPG becomes 20190314-123005.jpg.</source>
        <translation>Escribe la extensión de un archivo renombrado en minúsculas: IMG_1.JPG pasa a 20190314-123005.jpg.</translation>
    </message>
    <message>
        <source>The file name template cannot be used: %1.</source>
        <translation>La plantilla de nombres de archivo no se puede usar: %1.</translation>
    </message>
</context>
<context>
    <name>norvane::MoreOptions</name>
    <message>
        <source>More &amp;options</source>
        <translation>Más opcio&amp;nes</translation>
    </message>
    <message>
        <source>More options</source>
        <translation>Más opciones</translation>
    </message>
    <message>
        <source>Shows or hides the folder and file names, the clock shift, the day&apos;s start and where dates taken are read from.</source>
        <translation>Muestra u oculta los nombres de carpeta y de archivo, el desfase del reloj, el inicio del día y de dónde se leen las fechas de captura.</translation>
    </message>
    <message>
        <source>Folder &amp;names:</source>
        <translation>Nombres de c&amp;arpeta:</translation>
    </message>
    <message>
        <source>As chosen above</source>
        <translation>Como se eligió arriba</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Personalizado…</translation>
    </message>
    <message>
        <source>The group folders&apos; names: as the depth, the layout and the zero-padding above say, or as a template of your own says.</source>
        <translation>Los nombres de las carpetas de grupo: como dicen arriba la profundidad, los niveles y los números con ceros, o como dice una plantilla propia.</translation>
    </message>
    <message>
        <source>Folder name template</source>
        <translation>Plantilla de nombres de carpeta</translation>
    </message>
    <message>
        <source>How the group folders are named: %Y year, %m month, %d day, %B month name, {camera}, {kind}, {ext}; a / starts a folder inside. %Y/%m %B/%d gives 2019/03 March/14.</source>
        <translation>Cómo se nombran las carpetas de grupo: %Y año, %m mes, %d día, %B nombre del mes, {camera}, {kind}, {ext}; una / empieza una carpeta dentro. %Y/%m %B/%d da 2019/03 marzo/14.</translation>
    </message>
    <message>
        <source>The folder and the name the first item of the input folder would get.</source>
        <translation>La carpeta y el nombre que recibiría el primer elemento de la carpeta de origen.</translation>
    </message>
    <message>
        <source>The folder name template cannot be used: %1.</source>
        <translation>La plantilla de nombres de carpeta no se puede usar: %1.</translation>
    </message>
    <message>
        <source>Example: %1</source>
        <translation>Ejemplo: %1</translation>
    </message>
</context>
<context>
    <name>norvane::ErrorDialog</name>
    <message>
        <source>Item Not Placed</source>
        <translation>Elemento no colocado</translation>
    </message>
    <message>
        <source>An item could not be copied.</source>
        <translation>No se pudo copiar un elemento.</translation>
    </message>
    <message>
        <source>An item could not be placed.</source>
        <translation>No se pudo colocar un elemento.</translation>
    </message>
    <message>
        <source>Item:</source>
        <translation>Elemento:</translation>
    </message>
    <message>
        <source>Destination:</source>
        <translation>Destino:</translation>
    </message>
    <message>
        <source>Cause:</source>
        <translation>Causa:</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Omitir</translation>
    </message>
    <message>
        <source>Skip &amp;all</source>
        <translation>Omitir &amp;todo</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Detener</translation>
    </message>
</context>
<context>
    <name>norvane::ItemText</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 bytes)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
</context>
<context>
    <name>norvane::PeriodChart</name>
    <message>
        <source>Items per month</source>
        <translation>Elementos por mes</translation>
    </message>
    <message>
        <source>Items per year</source>
        <translation>Elementos por año</translation>
    </message>
</context>
<context>
    <name>norvane::PlanModel</name>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elementos</translation>
    </message>
    <message>
        <source>Goes to</source>
        <translation>Va a</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Left where they are</source>
        <translation>Se quedan donde están</translation>
    </message>
    <message>
        <source>new folder</source>
        <translation>carpeta nueva</translation>
    </message>
    <message>
        <source>cannot be placed: %1</source>
        <translation>no se puede colocar: %1</translation>
    </message>
    <message>
        <source>name taken</source>
        <translation>nombre ocupado</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>date taken from the file</source>
        <translation>fecha de captura del propio archivo</translation>
    </message>
    <message>
        <source>date from the export&apos;s JSON file</source>
        <translation>fecha del archivo JSON de la exportación</translation>
    </message>
    <message>
        <source>date from file name</source>
        <translation>fecha del nombre de archivo</translation>
    </message>
    <message>
        <source>date from modification time</source>
        <translation>fecha de modificación</translation>
    </message>
    <message>
        <source>merged into the folder there</source>
        <translation>se fusiona con la carpeta que hay allí</translation>
    </message>
    <message>
        <source>replaces the file there</source>
        <translation>reemplaza el archivo que hay allí</translation>
    </message>
    <message>
        <source>keep both</source>
        <translation>conservar ambos</translation>
    </message>
    <message>
        <source>already in the archive</source>
        <translation>ya está en el archivo</translation>
    </message>
    <message>
        <source>newer than the run</source>
        <translation>más reciente que la ordenación</translation>
    </message>
    <message>
        <source>a group folder of an earlier sort</source>
        <translation>una carpeta de grupo de una ordenación anterior</translation>
    </message>
    <message>
        <source>a subfolder, which stays as SubFolder says</source>
        <translation>una subcarpeta, que se queda según la opción Subcarpetas</translation>
    </message>
    <message>
        <source>no group folder to go to</source>
        <translation>no hay carpeta de grupo a la que ir</translation>
    </message>
    <message>
        <source>could not be read: %1</source>
        <translation>no se pudo leer: %1</translation>
    </message>
    <message>
        <source>a sidecar, which stays with its photo or video</source>
        <translation>un archivo complementario, que se queda con su foto o vídeo</translation>
    </message>
    <message>
        <source>clock shifted %1</source>
        <translation>reloj desplazado %1</translation>
    </message>
    <message>
        <source>junk, which stays behind</source>
        <translation>basura, que se queda donde está</translation>
    </message>
</context>
<context>
    <name>norvane::PreviewWindow</name>
    <message>
        <source>Preview - %1</source>
        <translation>Vista previa - %1</translation>
    </message>
    <message>
        <source>A sort of %1 would do this; nothing has changed yet.</source>
        <translation>Esto es lo que haría una ordenación de %1; todavía no ha cambiado nada.</translation>
    </message>
    <message>
        <source>Planned group folders</source>
        <translation>Carpetas de grupo previstas</translation>
    </message>
    <message>
        <source>The group folders the sort would make or fill, with the number of items going into each; expand one to see its items, where each comes from and whether its name is taken. The items left where they are come last.</source>
        <translation>Las carpetas de grupo que la ordenación crearía o llenaría, con el número de elementos que irían a cada una; despliegue una para ver sus elementos, de dónde viene cada uno y si su nombre ya está ocupado. Los elementos que se quedan donde están aparecen al final.</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Iniciar</translation>
    </message>
    <message>
        <source>Closes the preview and sorts the folder with these settings, offering a backup copy first.</source>
        <translation>Cierra la vista previa y ordena la carpeta con estas opciones, ofreciendo antes una copia de seguridad.</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Closes the preview; nothing is changed.</source>
        <translation>Cierra la vista previa; no se cambia nada.</translation>
    </message>
    <message>
        <source>Items to place: %1   Group folders to make: %2   Names taken: %3   Items that cannot be placed: %4   Left alone (newer than the run): %5   Items left alone: %6</source>
        <translation>Por colocar: %1   Carpetas de grupo por crear: %2   Nombres ocupados: %3   No colocables: %4   Sin tocar (más recientes que la ordenación): %5   Se quedan donde están: %6</translation>
    </message>
    <message>
        <source>Picture of the selected item</source>
        <translation>Imagen del elemento seleccionado</translation>
    </message>
    <message>
        <source>An import into %1 would do this; nothing has changed yet.</source>
        <translation>Una importación en %1 haría esto; todavía no ha cambiado nada.</translation>
    </message>
    <message>
        <source>Already in the archive: %1</source>
        <translation>Ya en el archivo: %1</translation>
    </message>
    <message>
        <source>Junk left behind: %1</source>
        <translation>Archivos basura dejados atrás: %1</translation>
    </message>
</context>
<context>
    <name>norvane::ProgressWindow</name>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 bytes)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Making the backup copy...</source>
        <translation>Creando la copia de seguridad...</translation>
    </message>
    <message>
        <source>Sorting...</source>
        <translation>Ordenando...</translation>
    </message>
    <message>
        <source>Files copied: %1</source>
        <translation>Archivos copiados: %1</translation>
    </message>
    <message>
        <source>Copied: %1</source>
        <translation>Copiado: %1</translation>
    </message>
    <message>
        <source>Items done: %1</source>
        <translation>Elementos procesados: %1</translation>
    </message>
    <message>
        <source>%1 of %2 so far</source>
        <translation>%1 de %2 por ahora</translation>
    </message>
    <message>
        <source>%1 of %2 (%3%)</source>
        <translation>%1 de %2 (%3 %)</translation>
    </message>
    <message>
        <source>Time left: about %1</source>
        <translation>Tiempo restante: unos %1</translation>
    </message>
    <message>
        <source>Now: %1</source>
        <translation>Ahora: %1</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Deteniendo...</translation>
    </message>
    <message>
        <source>Taking the run back...</source>
        <translation>Deshaciendo la ordenación...</translation>
    </message>
    <message>
        <source>Looking at what a sort would do...</source>
        <translation>Examinando lo que haría una ordenación...</translation>
    </message>
    <message>
        <source>Items looked at: %1</source>
        <translation>Elementos examinados: %1</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>Importando...</translation>
    </message>
    <message>
        <source>Listing the sources...</source>
        <translation>Listando las fuentes...</translation>
    </message>
    <message>
        <source>Files: %1 of %2 (%3%)</source>
        <translation>Archivos: %1 de %2 (%3 %)</translation>
    </message>
    <message>
        <source>Bytes: %1 of %2</source>
        <translation>Bytes: %1 de %2</translation>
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
        <translation>mes</translation>
    </message>
    <message>
        <source>day</source>
        <translation>día</translation>
    </message>
    <message>
        <source>hour</source>
        <translation>hora</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>minuto</translation>
    </message>
    <message>
        <source>second</source>
        <translation>segundo</translation>
    </message>
    <message>
        <source>year</source>
        <translation>año</translation>
    </message>
    <message>
        <source>time created</source>
        <translation>fecha de creación</translation>
    </message>
    <message>
        <source>time last accessed</source>
        <translation>fecha del último acceso</translation>
    </message>
    <message>
        <source>date taken</source>
        <translation>fecha de captura</translation>
    </message>
    <message>
        <source>time last modified</source>
        <translation>fecha de última modificación</translation>
    </message>
    <message>
        <source>nested folders</source>
        <translation>carpetas anidadas</translation>
    </message>
    <message>
        <source>joined names</source>
        <translation>nombres unidos</translation>
    </message>
    <message>
        <source>zero-padded</source>
        <translation>con ceros</translation>
    </message>
    <message>
        <source>plain numbers</source>
        <translation>números simples</translation>
    </message>
    <message>
        <source>subfolders left alone</source>
        <translation>subcarpetas sin tocar</translation>
    </message>
    <message>
        <source>subfolders sorted too</source>
        <translation>subcarpetas ordenadas</translation>
    </message>
    <message>
        <source>subfolders moved</source>
        <translation>subcarpetas movidas</translation>
    </message>
    <message>
        <source>Settings of the last run</source>
        <translation>Ajustes de la última ejecución</translation>
    </message>
    <message>
        <source>Shown when the input folder was sorted before with other choices than these; its link sets the choices of that run.</source>
        <translation>Se muestra cuando la carpeta de entrada ya se ordenó con otras opciones distintas de estas; su enlace aplica las opciones de aquella ejecución.</translation>
    </message>
    <message>
        <source>Sorted on %1 by %2:</source>
        <translation>Ordenada el %1 por %2:</translation>
    </message>
    <message>
        <source>use these settings</source>
        <translation>usar estos ajustes</translation>
    </message>
    <message>
        <source>folder names as chosen above</source>
        <translation>nombres de carpeta elegidos arriba</translation>
    </message>
    <message>
        <source>folders %1</source>
        <translation>carpetas %1</translation>
    </message>
    <message>
        <source>file names kept</source>
        <translation>nombres de archivo conservados</translation>
    </message>
    <message>
        <source>files named %1, lower-case extension</source>
        <translation>archivos llamados %1, extensión en minúsculas</translation>
    </message>
    <message>
        <source>files named %1</source>
        <translation>archivos llamados %1</translation>
    </message>
</context>
<context>
    <name>norvane::ImportOptions</name>
    <message>
        <source>Sort into</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>A folder to copy or move the input folder&apos;s files into, sorted into its group folders. Empty: the input folder itself is sorted.</source>
        <translation>Una carpeta a la que copiar o mover los archivos de la carpeta de entrada, ordenados en sus carpetas de grupo. Vacía: se ordena la propia carpeta de entrada.</translation>
    </message>
    <message>
        <source>the input folder itself</source>
        <translation>la propia carpeta de entrada</translation>
    </message>
    <message>
        <source>Browse for the folder to sort into</source>
        <translation>Buscar la carpeta de destino</translation>
    </message>
    <message>
        <source>Choose the folder to sort into in a folder chooser.</source>
        <translation>Elegir la carpeta de destino en un selector de carpetas.</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Mover</translation>
    </message>
    <message>
        <source>Copy or move</source>
        <translation>Copiar o mover</translation>
    </message>
    <message>
        <source>Copy: the files are copied into the folder to sort into, and the sources stay as they are. Move: each file leaves its source only once it has arrived whole.</source>
        <translation>Copiar: los archivos se copian a la carpeta de destino y las fuentes quedan como están. Mover: cada archivo deja su fuente solo cuando ha llegado entero.</translation>
    </message>
    <message>
        <source>Extra sources</source>
        <translation>Otras fuentes</translation>
    </message>
    <message>
        <source>Further folders imported together with the input folder, one a row. Drop several folders on the window or add them with the button beside the list.</source>
        <translation>Otras carpetas importadas junto con la carpeta de entrada, una por fila. Suelte varias carpetas en la ventana o añádalas con el botón junto a la lista.</translation>
    </message>
    <message>
        <source>Add folder...</source>
        <translation>Añadir carpeta...</translation>
    </message>
    <message>
        <source>Choose a further folder to import in a folder chooser.</source>
        <translation>Elegir otra carpeta para importar en un selector de carpetas.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Remove source</source>
        <translation>Quitar fuente</translation>
    </message>
    <message>
        <source>Takes the chosen sources off the list.</source>
        <translation>Quita de la lista las fuentes elegidas.</translation>
    </message>
    <message>
        <source>Sort &amp;into:</source>
        <translation>Des&amp;tino:</translation>
    </message>
    <message>
        <source>&amp;Extra sources:</source>
        <translation>Otras &amp;fuentes:</translation>
    </message>
    <message>
        <source>Choose the folder to sort into</source>
        <translation>Elegir la carpeta de destino</translation>
    </message>
    <message>
        <source>Choose a further folder to import</source>
        <translation>Elegir otra carpeta para importar</translation>
    </message>
</context>
</TS>
