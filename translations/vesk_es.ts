<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AppState</name>
    <message>
        <source>Ready.</source>
        <translation>Listo.</translation>
    </message>
    <message>
        <source>Grant Microphone in Sound Settings.</source>
        <translation>Permite el micrófono en la configuración de sonido.</translation>
    </message>
    <message>
        <source>Grant Accessibility in Accessibility Settings.</source>
        <translation>Permite Accesibilidad en la configuración de accesibilidad.</translation>
    </message>
    <message>
        <source>Install Speech Recognition with the package manager.</source>
        <translation>Instala el reconocimiento de voz con el gestor de paquetes.</translation>
    </message>
</context>
<context>
    <name>Brand</name>
    <message>
        <source>Vesk — hold the hotkey to talk</source>
        <translation>Vesk — mantén la tecla para hablar</translation>
    </message>
    <message>
        <source>Hold the hotkey and speak. Free. Unlimited. On this computer.</source>
        <translation>Mantén la tecla y habla. Gratis. Sin límites. En este equipo.</translation>
    </message>
</context>
<context>
    <name>HomePane</name>
    <message>
        <source>Two ways to talk</source>
        <translation>Dos formas de hablar</translation>
    </message>
</context>
<context>
    <name>HotKeyChoice</name>
    <message>
        <source>Off</source>
        <translation>Desactivada</translation>
    </message>
    <message>
        <source>off</source>
        <translation>desactivada</translation>
    </message>
    <message>
        <source>Right Alt</source>
        <translation>Alt derecha</translation>
    </message>
    <message>
        <source>Left Alt</source>
        <translation>Alt izquierda</translation>
    </message>
    <message>
        <source>Right Super</source>
        <translation>Super derecha</translation>
    </message>
    <message>
        <source>Left Super</source>
        <translation>Super izquierda</translation>
    </message>
    <message>
        <source>Right Ctrl</source>
        <translation>Ctrl derecha</translation>
    </message>
    <message>
        <source>Right Shift</source>
        <translation>Mayús derecha</translation>
    </message>
    <message>
        <source>Fn is not a normal shortcut key. Many keyboards handle it themselves and never pass it on to the system, so Vesk may never see it; it can only be seen when Vesk reads the keyboard devices directly. If holding Fn does nothing, choose another key.</source>
        <translation>Fn no es una tecla de atajo normal. Muchos teclados la gestionan por su cuenta y nunca la pasan al sistema, así que puede que Vesk no la vea nunca; solo la ve cuando lee directamente los dispositivos de teclado. Si mantener Fn no hace nada, elige otra tecla.</translation>
    </message>
</context>
<context>
    <name>HubSection</name>
    <message>
        <source>Home</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Dictionary</source>
        <translation>Diccionario</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
</context>
<context>
    <name>HubSidebar</name>
    <message>
        <source>Free. Unlimited. On this computer.</source>
        <translation>Gratis. Sin límites. En este equipo.</translation>
    </message>
</context>
<context>
    <name>InsertMethod</name>
    <message>
        <source>%1 characters inserted in %2.</source>
        <translation>Caracteres insertados en %2: %1.</translation>
    </message>
    <message>
        <source>%1 characters typed in %2.</source>
        <translation>Caracteres tecleados en %2: %1.</translation>
    </message>
    <message>
        <source>%1 characters pasted in %2.</source>
        <translation>Caracteres pegados en %2: %1.</translation>
    </message>
    <message>
        <source>%1 characters inserted.</source>
        <translation>Caracteres insertados: %1.</translation>
    </message>
    <message>
        <source>%1 characters typed.</source>
        <translation>Caracteres tecleados: %1.</translation>
    </message>
    <message>
        <source>%1 characters pasted.</source>
        <translation>Caracteres pegados: %1.</translation>
    </message>
    <message>
        <source>Last transcript inserted.</source>
        <translation>Última transcripción insertada.</translation>
    </message>
    <message>
        <source>Last transcript typed.</source>
        <translation>Última transcripción tecleada.</translation>
    </message>
    <message>
        <source>Last transcript pasted.</source>
        <translation>Última transcripción pegada.</translation>
    </message>
</context>
<context>
    <name>KeyCap</name>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Super</source>
        <translation>Super</translation>
    </message>
    <message>
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
</context>
<context>
    <name>LocaleNames</name>
    <message>
        <source>en</source>
        <extracomment>The code of this translation&apos;s language (es, fr, ...): Vesk writes the names of languages and regions in it.</extracomment>
        <translation>es</translation>
    </message>
</context>
<context>
    <name>LoginItem</name>
    <message>
        <source>cannot create the folder %1.</source>
        <translation>no se puede crear la carpeta %1.</translation>
    </message>
    <message>
        <source>Could not change Launch at login: %1</source>
        <extracomment>%1: why, as the system says it.</extracomment>
        <translation>No se pudo cambiar «Abrir al iniciar sesión»: %1</translation>
    </message>
</context>
<context>
    <name>OnboardingSteps</name>
    <message>
        <source>Microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>Speech Recognition</source>
        <translation>Reconocimiento de voz</translation>
    </message>
    <message>
        <source>Accessibility</source>
        <translation>Accesibilidad</translation>
    </message>
    <message>
        <source>Try it</source>
        <translation>Pruébalo</translation>
    </message>
    <message>
        <source>Speak into any app. Hold %1, say what you mean, let go. Vesk writes it where your caret already is.</source>
        <translation>Habla en cualquier aplicación. Mantén %1, di lo que quieras y suelta. Vesk lo escribe donde ya está tu cursor.</translation>
    </message>
    <message>
        <source>Free. Unlimited. Nothing leaves this computer.</source>
        <translation>Gratis. Sin límites. Nada sale de este equipo.</translation>
    </message>
    <message>
        <source>Vesk listens only while you hold the hotkey. It records from the sound server&apos;s default input, so a microphone must be connected and chosen in the Sound Settings.</source>
        <translation>Vesk solo escucha mientras mantienes la tecla. Graba desde la entrada predeterminada del servidor de sonido, así que debe haber un micrófono conectado y elegido en la configuración de sonido.</translation>
    </message>
    <message>
        <source>Vesk turns speech into text on this computer. Audio is not uploaded.</source>
        <translation>Vesk convierte la voz en texto en este equipo. El audio no se sube a ninguna parte.</translation>
    </message>
    <message>
        <source>Vesk needs Accessibility to type into your browser, your chat and your editor: the desktop&apos;s accessibility bus, and a keyboard it can watch for the hotkey. It does not read your screen.</source>
        <translation>Vesk necesita Accesibilidad para escribir en tu navegador, tu chat y tu editor: el bus de accesibilidad del escritorio y un teclado en el que vigilar la tecla. No lee tu pantalla.</translation>
    </message>
    <message>
        <source>Click the field, hold %1, and say one sentence. Let go and it appears.</source>
        <translation>Haz clic en el campo, mantén %1 y di una frase. Suelta y aparece.</translation>
    </message>
    <message>
        <source>Microphone granted.</source>
        <translation>Micrófono permitido.</translation>
    </message>
    <message>
        <source>Accessibility granted.</source>
        <translation>Accesibilidad permitida.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Empezar</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>Allow microphone</source>
        <translation>Permitir micrófono</translation>
    </message>
    <message>
        <source>Allow speech</source>
        <translation>Permitir voz</translation>
    </message>
    <message>
        <source>Open Accessibility</source>
        <translation>Abrir Accesibilidad</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>Bienvenida</translation>
    </message>
    <message>
        <source>Microphone found: %1.</source>
        <extracomment>%1: the description of the input, as the sound server has it.</extracomment>
        <translation>Micrófono encontrado: %1.</translation>
    </message>
    <message>
        <source>Speech recognition found: PocketSphinx.</source>
        <translation>Reconocimiento de voz encontrado: PocketSphinx.</translation>
    </message>
    <message>
        <source>Speech recognition found: PocketSphinx, with no language installed yet.</source>
        <translation>Reconocimiento de voz encontrado: PocketSphinx, aún sin ningún idioma instalado.</translation>
    </message>
    <message>
        <source>Speech recognition found: PocketSphinx, in %1.</source>
        <extracomment>%1: the languages, such as &quot;English (United States) and Spanish (Spain)&quot;.</extracomment>
        <translation>Reconocimiento de voz encontrado: PocketSphinx, en %1.</translation>
    </message>
</context>
<context>
    <name>PlaceholderPane</name>
    <message>
        <source>This section comes in a later version.</source>
        <translation>Esta sección llegará en una versión posterior.</translation>
    </message>
</context>
<context>
    <name>PocketSphinxBackend</name>
    <message>
        <source>No offline speech model for %1 is installed.</source>
        <translation>No hay ningún modelo de voz sin conexión instalado para %1.</translation>
    </message>
    <message>
        <source>Recognition was cancelled.</source>
        <translation>Se canceló el reconocimiento.</translation>
    </message>
</context>
<context>
    <name>PocketSphinxModel</name>
    <message>
        <source>The speech model for %1 could not be loaded.</source>
        <translation>No se pudo cargar el modelo de voz para %1.</translation>
    </message>
</context>
<context>
    <name>PocketSphinxStream</name>
    <message>
        <source>Live recognition fell behind or failed; the recording is used.</source>
        <translation>El reconocimiento en directo se retrasó o falló; se usa la grabación.</translation>
    </message>
</context>
<context>
    <name>PulseAudioCapture</name>
    <message>
        <source>The input device is no longer available.</source>
        <translation>El dispositivo de entrada ya no está disponible.</translation>
    </message>
</context>
<context>
    <name>PulseAudioInput</name>
    <message>
        <source>Could not reach the audio server.</source>
        <translation>No se pudo conectar con el servidor de audio.</translation>
    </message>
    <message>
        <source>Could not reach the audio server: %1.</source>
        <translation>No se pudo conectar con el servidor de audio: %1.</translation>
    </message>
    <message>
        <source>The audio server went away: %1.</source>
        <translation>Se perdió la conexión con el servidor de audio: %1.</translation>
    </message>
</context>
<context>
    <name>Recorder</name>
    <message>
        <source>Could not start the microphone. %1</source>
        <extracomment>%1: why, as the audio server says it.</extracomment>
        <translation>No se pudo iniciar el micrófono. %1</translation>
    </message>
    <message>
        <source>No microphone input is available.</source>
        <translation>No hay ninguna entrada de micrófono disponible.</translation>
    </message>
    <message>
        <source>The microphone changed while Vesk was starting. Try again.</source>
        <translation>El micrófono cambió mientras Vesk arrancaba. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>There is no private folder to record into.</source>
        <translation>No hay ninguna carpeta privada donde grabar.</translation>
    </message>
</context>
<context>
    <name>SettingsLists</name>
    <message>
        <source>%1 — not downloaded</source>
        <translation>%1 — sin descargar</translation>
    </message>
    <message>
        <source>Auto-detect (any language)</source>
        <translation>Detectar solo (cualquier idioma)</translation>
    </message>
    <message>
        <source>Two languages (mixed)</source>
        <translation>Dos idiomas (mezclados)</translation>
    </message>
    <message>
        <source>System language</source>
        <translation>Idioma del sistema</translation>
    </message>
    <message>
        <source>Checking which languages this computer can transcribe offline…</source>
        <translation>Comprobando qué idiomas puede transcribir este equipo sin conexión…</translation>
    </message>
    <message>
        <source>This computer has no offline speech model installed yet.</source>
        <translation>Este equipo aún no tiene ningún modelo de voz sin conexión instalado.</translation>
    </message>
    <message>
        <source>Vesk detects 1 offline language: %1.</source>
        <translation>Vesk detecta 1 idioma sin conexión: %1.</translation>
    </message>
    <message>
        <source>Vesk detects %1 offline languages: %2.</source>
        <translation>Vesk detecta %1 idiomas sin conexión: %2.</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>hace un momento</translation>
    </message>
    <message>
        <source>1 week ago</source>
        <translation>hace 1 semana</translation>
    </message>
    <message>
        <source>%1 weeks ago</source>
        <translation>hace %1 semanas</translation>
    </message>
    <message>
        <source>1 day ago</source>
        <translation>hace 1 día</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>hace %1 días</translation>
    </message>
    <message>
        <source>1 hour ago</source>
        <translation>hace 1 hora</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>hace %1 horas</translation>
    </message>
    <message>
        <source>1 minute ago</source>
        <translation>hace 1 minuto</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>hace %1 minutos</translation>
    </message>
</context>
<context>
    <name>SpeechAudioReader</name>
    <message>
        <source>The recording could not be read (%1).</source>
        <translation>No se pudo leer la grabación (%1).</translation>
    </message>
    <message>
        <source>The recording is damaged (%1).</source>
        <translation>La grabación está dañada (%1).</translation>
    </message>
    <message>
        <source>The recording could not be converted (%1).</source>
        <translation>No se pudo convertir la grabación (%1).</translation>
    </message>
</context>
<context>
    <name>SpeechTranscriber</name>
    <message>
        <source>This computer has no offline speech model for %1. Add it in ~/.local/share/Vesk/speech-models (English: install pocketsphinx-en-us). Vesk will not upload your audio instead.</source>
        <extracomment>%1: the names of the languages, joined by &quot; or &quot;.</extracomment>
        <translation>Este equipo no tiene ningún modelo de voz sin conexión para %1. Añádelo en ~/.local/share/Vesk/speech-models (inglés: instala pocketsphinx-en-us). Vesk no enviará tu audio a ningún servidor como alternativa.</translation>
    </message>
    <message>
        <source> or </source>
        <translation> o </translation>
    </message>
    <message>
        <source>Speech Recognition is not allowed. Grant it in the system&apos;s privacy settings.</source>
        <translation>El reconocimiento de voz no está permitido. Permítelo en la configuración de privacidad del sistema.</translation>
    </message>
    <message>
        <source>Nothing was recognised.</source>
        <translation>No se reconoció nada.</translation>
    </message>
</context>
<context>
    <name>TextInserter</name>
    <message>
        <source>Vesk did not write: the window changed. The text is in the history.</source>
        <translation>Vesk no escribió: la ventana cambió. El texto está en el historial.</translation>
    </message>
</context>
<context>
    <name>VeskSpeechError</name>
    <message>
        <source>Can&apos;t write %1 on this computer.</source>
        <extracomment>%1: the language&apos;s name, such as French.</extracomment>
        <translation>No se puede escribir en %1 en este equipo.</translation>
    </message>
    <message>
        <source>English output needs the on-device model. Transcribe still works.</source>
        <translation>Para escribir en inglés hace falta el modelo local. Transcribir sigue funcionando.</translation>
    </message>
</context>
<context>
    <name>WhisperError</name>
    <message>
        <source>The Whisper model is not downloaded yet. Open the Hub and download it.</source>
        <translation>El modelo de Whisper aún no está descargado. Abre el Hub y descárgalo.</translation>
    </message>
    <message>
        <source>Nothing was recognised.</source>
        <translation>No se reconoció nada.</translation>
    </message>
</context>
<context>
    <name>vesk::AddForm</name>
    <message>
        <source>You say…</source>
        <translation>Tú dices…</translation>
    </message>
    <message>
        <source>Vesk writes…</source>
        <translation>Vesk escribe…</translation>
    </message>
    <message>
        <source>Snippet</source>
        <translation>Fragmento</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
</context>
<context>
    <name>vesk::AppSettings</name>
    <message>
        <source>Always show the floating bar</source>
        <translation>Mostrar siempre la barra flotante</translation>
    </message>
    <message>
        <source>Play a tick when recording starts and stops</source>
        <translation>Sonar un clic al empezar y al terminar de grabar</translation>
    </message>
    <message>
        <source>Launch at login</source>
        <translation>Abrir al iniciar sesión</translation>
    </message>
    <message>
        <source>Show permission walkthrough again</source>
        <translation>Volver a mostrar la guía de permisos</translation>
    </message>
    <message>
        <source>Your words stay in %1. Free, unlimited, no account.</source>
        <translation>Tus palabras se quedan en %1. Gratis, sin límites, sin cuenta.</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Abrir la carpeta</translation>
    </message>
    <message>
        <source>Opens the folder your words stay in</source>
        <translation>Abre la carpeta donde se quedan tus palabras</translation>
    </message>
</context>
<context>
    <name>vesk::DictationController</name>
    <message>
        <source>Listening…</source>
        <translation>Escuchando…</translation>
    </message>
    <message>
        <source>Writing…</source>
        <translation>Escribiendo…</translation>
    </message>
    <message>
        <source>Loading Whisper…</source>
        <translation>Cargando Whisper…</translation>
    </message>
    <message>
        <source>The microphone went away. Writing what it heard…</source>
        <translation>Se desconectó el micrófono. Escribiendo lo que oyó…</translation>
    </message>
    <message>
        <source>No sound reached the microphone. Check the input in Settings.</source>
        <translation>No llegó ningún sonido al micrófono. Revisa la entrada en Ajustes.</translation>
    </message>
    <message>
        <source>Ready.</source>
        <translation>Listo.</translation>
    </message>
    <message>
        <source>Nothing heard. Double-tap, then keep holding while you speak.</source>
        <translation>No se oyó nada. Pulsa dos veces y mantén pulsado mientras hablas.</translation>
    </message>
    <message>
        <source>Nothing heard.</source>
        <translation>No se oyó nada.</translation>
    </message>
    <message>
        <source>Nothing to insert.</source>
        <translation>Nada que insertar.</translation>
    </message>
    <message>
        <source>The history could not be saved: %1</source>
        <translation>No se pudo guardar el historial: %1</translation>
    </message>
    <message>
        <source>Could not reach the text field. Click into it and try again.</source>
        <translation>No se pudo acceder al campo de texto. Haz clic en él e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>No transcript yet.</source>
        <translation>Aún no hay ninguna transcripción.</translation>
    </message>
    <message>
        <source>Could not reach the text field.</source>
        <translation>No se pudo acceder al campo de texto.</translation>
    </message>
</context>
<context>
    <name>vesk::DictionaryPane</name>
    <message>
        <source>Dictionary</source>
        <translation>Diccionario</translation>
    </message>
    <message>
        <source>Teach Vesk the names and terms it keeps missing. Add a snippet to expand a short phrase into a whole block.</source>
        <translation>Enseña a Vesk los nombres y términos que no acierta. Añade un fragmento para que una frase corta se convierta en un bloque entero.</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>The dictionary could not be saved: %1. Your changes are kept until Vesk quits.</source>
        <translation>No se pudo guardar el diccionario: %1. Tus cambios se conservan hasta que cierres Vesk.</translation>
    </message>
</context>
<context>
    <name>vesk::EngineSettings</name>
    <message>
        <source>Speech engine</source>
        <translation>Motor de voz</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>PocketSphinx is instant but can only do the languages whose model is installed on this computer. Whisper is one model that covers them all, is slower to start, and unloads itself after five idle minutes so Vesk stays small.</source>
        <translation>PocketSphinx es instantáneo, pero solo reconoce los idiomas cuyo modelo está instalado en este equipo. Whisper es un solo modelo que los abarca todos, tarda más en arrancar y se descarga de la memoria tras cinco minutos sin uso para que Vesk ocupe poco.</translation>
    </message>
    <message>
        <source>%1 — on this computer</source>
        <translation>%1 — en este equipo</translation>
    </message>
    <message>
        <source>%1 — %2 MB download</source>
        <translation>%1 — descarga de %2 MB</translation>
    </message>
    <message>
        <source>PocketSphinx (on-device)</source>
        <translation>PocketSphinx (en el equipo)</translation>
    </message>
    <message>
        <source>Whisper (on-device, multilingual)</source>
        <translation>Whisper (en el equipo, multilingüe)</translation>
    </message>
</context>
<context>
    <name>vesk::EntryList</name>
    <message>
        <source>No entries yet.</source>
        <translation>Aún no hay entradas.</translation>
    </message>
    <message>
        <source>Nothing matches “%1”.</source>
        <translation>Nada coincide con «%1».</translation>
    </message>
</context>
<context>
    <name>vesk::EntryRow</name>
    <message>
        <source>Keep at the top</source>
        <translation>Mantener arriba</translation>
    </message>
    <message>
        <source>snippet</source>
        <translation>fragmento</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>written as</source>
        <translation>se escribe</translation>
    </message>
    <message>
        <source>Keep “%1” at the top</source>
        <translation>Mantener «%1» arriba</translation>
    </message>
    <message>
        <source>Delete “%1”</source>
        <translation>Eliminar «%1»</translation>
    </message>
</context>
<context>
    <name>vesk::GestureGuide</name>
    <message>
        <source>Writes what you said, in the language you said it.</source>
        <translation>Escribe lo que dijiste, en el idioma en que lo dijiste.</translation>
    </message>
    <message>
        <source>Tap once, then press again and keep holding while you speak. A different sound tells you translation is on.</source>
        <translation>Pulsa una vez, vuelve a pulsar y mantén pulsado mientras hablas. Un sonido distinto te avisa de que la traducción está activa.</translation>
    </message>
    <message>
        <source>Hold %1</source>
        <translation>Mantén %1</translation>
    </message>
    <message>
        <source>Double-tap, then hold %1</source>
        <translation>Pulsa dos veces y mantén %1</translation>
    </message>
    <message>
        <source>Writes it in the other language: %1.</source>
        <translation>Lo escribe en el otro idioma: %1.</translation>
    </message>
    <message>
        <source>Press %1 to start, and again to finish</source>
        <translation>Pulsa %1 para empezar y otra vez para terminar</translation>
    </message>
</context>
<context>
    <name>vesk::HistoryList</name>
    <message>
        <source>Clear</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Recientes</translation>
    </message>
    <message>
        <source>Hold %1 and speak into any app.</source>
        <translation>Mantén %1 y habla en cualquier aplicación.</translation>
    </message>
    <message>
        <source>Press %1 and speak into any app.</source>
        <translation>Pulsa %1 y habla en cualquier aplicación.</translation>
    </message>
</context>
<context>
    <name>vesk::HistoryRow</name>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
</context>
<context>
    <name>vesk::HotKeyArming</name>
    <message>
        <source>Ready. Hold %1.</source>
        <translation>Listo. Mantén %1.</translation>
    </message>
    <message>
        <source>Ready. Press %1 to start, and again to finish.</source>
        <translation>Listo. Pulsa %1 para empezar y otra vez para terminar.</translation>
    </message>
    <message>
        <source>Bind a key to dictate: run “vesk --bind %1”.</source>
        <translation>Asigna una tecla para dictar: ejecuta «vesk --bind %1».</translation>
    </message>
</context>
<context>
    <name>vesk::HotKeySettings</name>
    <message>
        <source>Hold to talk</source>
        <translation>Mantener para hablar</translation>
    </message>
    <message>
        <source>Hands-free toggle</source>
        <translation>Manos libres</translation>
    </message>
    <message>
        <source>Hold the first key while you speak. The hands-free key starts and stops without holding. Press Esc while recording to throw the audio away.</source>
        <translation>Mantén la primera tecla mientras hablas. La tecla de manos libres empieza y termina sin mantenerla. Pulsa Esc mientras grabas para descartar el audio.</translation>
    </message>
    <message>
        <source>This desktop reports key presses only: press %1 to start, and again to finish.</source>
        <translation>Este escritorio solo avisa de las pulsaciones: pulsa %1 para empezar y otra vez para terminar.</translation>
    </message>
    <message>
        <source>This desktop binds the key itself: hold %1.</source>
        <translation>Este escritorio asigna la tecla por su cuenta: mantén %1.</translation>
    </message>
</context>
<context>
    <name>vesk::InputLevelMeter</name>
    <message>
        <source>Input level</source>
        <translation>Nivel de entrada</translation>
    </message>
    <message>
        <source>How loud the microphone hears you</source>
        <translation>Con qué volumen te oye el micrófono</translation>
    </message>
</context>
<context>
    <name>vesk::LanguageBanner</name>
    <message>
        <source>Show how to add languages</source>
        <translation>Cómo añadir idiomas</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Comprobar de nuevo</translation>
    </message>
    <message>
        <source>Or stop waiting on the system</source>
        <translation>O deja de esperar al sistema</translation>
    </message>
    <message>
        <source>Vesk cannot transcribe yet</source>
        <translation>Vesk aún no puede transcribir</translation>
    </message>
    <message>
        <source>One language is missing its offline model</source>
        <translation>A un idioma le falta su modelo sin conexión</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Comprobando…</translation>
    </message>
    <message>
        <source>The system has no offline speech model for %1. Put a PocketSphinx model for it (its acoustic model folder, a .dict dictionary and a .lm.bin language model) in a folder named after the language, such as %2, in Vesk&apos;s speech-models folder. Vesk will pick it up on its own.</source>
        <extracomment>%1: the languages&apos; names; %2: the identifier of the first, such as de-DE.</extracomment>
        <translation>El sistema no tiene ningún modelo de voz sin conexión para %1. Pon un modelo de PocketSphinx para ese idioma (su carpeta del modelo acústico, un diccionario .dict y un modelo de lenguaje .lm.bin) en una carpeta con el nombre del idioma, como %2, dentro de la carpeta speech-models de Vesk. Vesk lo detectará por su cuenta.</translation>
    </message>
</context>
<context>
    <name>vesk::LanguageSettings</name>
    <message>
        <source>Speech language</source>
        <translation>Idioma de voz</translation>
    </message>
    <message>
        <source>First language</source>
        <translation>Primer idioma</translation>
    </message>
    <message>
        <source>Second language</source>
        <translation>Segundo idioma</translation>
    </message>
    <message>
        <source>Vesk runs both models over the same recording and keeps whichever comes back more confident, so one sentence can switch language halfway. Both have to be downloaded for that to help.</source>
        <translation>Vesk pasa los dos modelos por la misma grabación y se queda con el que responde con más seguridad, así que una frase puede cambiar de idioma a mitad. Para eso tienen que estar descargados los dos.</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Comprobar de nuevo</translation>
    </message>
    <message>
        <source>Open the speech models folder</source>
        <translation>Abrir la carpeta de modelos de voz</translation>
    </message>
    <message>
        <source>PocketSphinx reads each language from a folder named after it (such as de-DE) in %1, holding the language&apos;s acoustic model folder, its .dict pronunciation dictionary and its .lm.bin language model. Put a model there, then press Check again. The models Debian&apos;s pocketsphinx packages install are found as well.</source>
        <translation>PocketSphinx lee cada idioma de una carpeta con su nombre (como de-DE) en %1, que contiene la carpeta del modelo acústico del idioma, su diccionario de pronunciación .dict y su modelo de lenguaje .lm.bin. Pon un modelo ahí y pulsa Comprobar de nuevo. También se encuentran los modelos que instalan los paquetes pocketsphinx de Debian.</translation>
    </message>
    <message>
        <source>Whisper works out the language itself, so one sentence can switch between Spanish and English. Pick a specific language only if it keeps guessing wrong.</source>
        <translation>Whisper averigua el idioma por sí mismo, así que una frase puede pasar del español al inglés. Elige un idioma concreto solo si se sigue equivocando.</translation>
    </message>
    <message>
        <source>Whisper is locked to %1. Choose Auto-detect to let it switch mid-sentence.</source>
        <translation>Whisper está fijado en %1. Elige Detectar solo para que pueda cambiar a mitad de frase.</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Comprobando…</translation>
    </message>
</context>
<context>
    <name>vesk::MicrophoneSettings</name>
    <message>
        <source>System input</source>
        <translation>Entrada del sistema</translation>
    </message>
    <message>
        <source>%1 — not connected</source>
        <translation>%1 — no conectado</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <source>Vesk cannot reach the sound server, so it cannot list the microphones. It tries again while this is open.</source>
        <translation>Vesk no puede conectar con el servidor de sonido, así que no puede mostrar los micrófonos. Lo vuelve a intentar mientras esto esté abierto.</translation>
    </message>
    <message>
        <source>This microphone is not connected: Vesk records from the system input until it is.</source>
        <translation>Este micrófono no está conectado: Vesk graba desde la entrada del sistema hasta que lo esté.</translation>
    </message>
</context>
<context>
    <name>vesk::OnboardingWindow</name>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Your words land here</source>
        <translation>Tus palabras aparecen aquí</translation>
    </message>
    <message>
        <source>Try-it field</source>
        <translation>Campo de prueba</translation>
    </message>
    <message>
        <source>Not granted yet</source>
        <translation>Aún sin permiso</translation>
    </message>
    <message>
        <source>%1 shows Vesk no keys: it binds the hotkey to Vesk itself. Vesk adds this to its configuration:</source>
        <extracomment>%1: the desktop, such as &quot;sway&quot; or &quot;GNOME&quot;.</extracomment>
        <translation>%1 no le deja ver las teclas a Vesk: es el escritorio quien asocia la tecla a Vesk. Vesk añade esto a su configuración:</translation>
    </message>
    <message>
        <source>What Vesk writes for %1</source>
        <extracomment>%1: the desktop.</extracomment>
        <translation>Lo que Vesk escribe para %1</translation>
    </message>
    <message>
        <source>Bind the keys in %1</source>
        <extracomment>%1: the desktop.</extracomment>
        <translation>Asociar las teclas en %1</translation>
    </message>
    <message>
        <source>Write the key bindings into %1&apos;s configuration</source>
        <extracomment>%1: the desktop.</extracomment>
        <translation>Escribir las asociaciones de teclas en la configuración de %1</translation>
    </message>
    <message>
        <source>Written into the configuration of %1.</source>
        <extracomment>%1: the desktop.</extracomment>
        <translation>Escrito en la configuración de %1.</translation>
    </message>
</context>
<context>
    <name>vesk::OutputSettings</name>
    <message>
        <source>First language of the pair</source>
        <translation>Primer idioma del par</translation>
    </message>
    <message>
        <source>Second language of the pair</source>
        <translation>Segundo idioma del par</translation>
    </message>
    <message>
        <source>This computer can only write English. Install Apertium&apos;s language pairs (such as apertium-eng-spa) to add the other languages.</source>
        <translation>Este equipo solo puede escribir en inglés. Instala los pares de idiomas de Apertium (como apertium-eng-spa) para añadir los demás idiomas.</translation>
    </message>
    <message>
        <source>Translate between</source>
        <translation>Traducir entre</translation>
    </message>
    <message>
        <source>I usually speak</source>
        <translation>Normalmente hablo</translation>
    </message>
    <message>
        <source>Detect each time</source>
        <translation>Detectar cada vez</translation>
    </message>
</context>
<context>
    <name>vesk::PermissionBanner</name>
    <message>
        <source>Vesk needs a few permissions</source>
        <translation>Vesk necesita algunos permisos</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Vesk turns speech into text on this computer, and its speech recogniser is not installed. Install it with the package manager.</source>
        <translation>Vesk convierte la voz en texto en este equipo, y su reconocedor de voz no está instalado. Instálalo con el gestor de paquetes.</translation>
    </message>
    <message>
        <source>Vesk needs Accessibility to type into other apps: the desktop&apos;s accessibility bus, and a keyboard it can watch. It does not read your screen.</source>
        <translation>Vesk necesita Accesibilidad para escribir en otras aplicaciones: el bus de accesibilidad del escritorio y un teclado que pueda vigilar. No lee tu pantalla.</translation>
    </message>
</context>
<context>
    <name>vesk::PortalKeySource</name>
    <message>
        <source>Dictate while held</source>
        <translation>Dictar mientras se mantiene</translation>
    </message>
    <message>
        <source>Dictate hands-free: press to start, press again to finish</source>
        <translation>Dictar con manos libres: pulsa para empezar y otra vez para terminar</translation>
    </message>
</context>
<context>
    <name>vesk::SettingsPane</name>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Tecla</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>Traducir</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Remove filler words (um, este, o sea…)</source>
        <translation>Quitar muletillas (um, este, o sea…)</translation>
    </message>
    <message>
        <source>Let the recogniser add its own punctuation</source>
        <translation>Dejar que el reconocedor ponga su propia puntuación</translation>
    </message>
    <message>
        <source>Insertion</source>
        <translation>Inserción</translation>
    </message>
    <message>
        <source>Allow clipboard fallback</source>
        <translation>Permitir el portapapeles como alternativa</translation>
    </message>
    <message>
        <source>Leave this off. Clipboard paste is what breaks Claude Code and other tools.</source>
        <translation>Déjalo desactivado. Pegar desde el portapapeles es lo que rompe Claude Code y otras herramientas.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacidad</translation>
    </message>
    <message>
        <source>Context awareness</source>
        <translation>Conciencia del contexto</translation>
    </message>
    <message>
        <source>Off, and not built. Vesk never reads your screen and never takes a screenshot.</source>
        <translation>Desactivada, y no existe. Vesk nunca lee tu pantalla ni hace capturas.</translation>
    </message>
    <message>
        <source>App</source>
        <translation>Aplicación</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Actualizaciones</translation>
    </message>
    <message>
        <source>PocketSphinx writes no punctuation of its own: with this on, each dictation ends with a full stop and “I” is written as a capital.</source>
        <translation>PocketSphinx no escribe puntuación propia: con esta opción, cada dictado termina en punto y «I» se escribe en mayúscula.</translation>
    </message>
    <message>
        <source>Spoken punctuation always works: say “comma”, “period”, “new line”.</source>
        <extracomment>The words quoted are commands the text cleaner knows in the language of the translation (Spanish: coma, punto, nueva línea).</extracomment>
        <translation>La puntuación dictada siempre funciona: di «coma», «punto», «nueva línea».</translation>
    </message>
</context>
<context>
    <name>vesk::ShortcutClashBanner</name>
    <message>
        <source>The Claude app is using your Alt key too</source>
        <translation>La aplicación Claude también usa tu tecla Alt</translation>
    </message>
    <message>
        <source>Claude opens its Quick Entry box when you double-tap Alt, so a double-tap for Vesk lands your words in Claude instead. In Claude, open Settings › General and change the Quick Entry shortcut to something else, like Alt + Space. Then quit and reopen Claude.</source>
        <translation>Claude abre su cuadro Quick Entry cuando pulsas Alt dos veces, así que una doble pulsación para Vesk deja tus palabras en Claude. En Claude, abre Settings › General y cambia el atajo de Quick Entry por otro, como Alt + Espacio. Luego cierra Claude y vuelve a abrirlo.</translation>
    </message>
    <message>
        <source>Open Claude</source>
        <translation>Abrir Claude</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>Comprobar de nuevo</translation>
    </message>
</context>
<context>
    <name>vesk::SpeechTranscriber</name>
    <message>
        <source>The Whisper engine is not available in this build.</source>
        <translation>El motor Whisper no está disponible en esta compilación.</translation>
    </message>
</context>
<context>
    <name>vesk::StatusCard</name>
    <message>
        <source>Open the walkthrough</source>
        <translation>Abrir la guía</translation>
    </message>
</context>
<context>
    <name>vesk::StatusItemController</name>
    <message>
        <source>Open Hub</source>
        <translation>Abrir el Hub</translation>
    </message>
    <message>
        <source>Paste last transcript</source>
        <translation>Pegar la última transcripción</translation>
    </message>
    <message>
        <source>Show bar</source>
        <translation>Mostrar la barra</translation>
    </message>
    <message>
        <source>Dictionary…</source>
        <translation>Diccionario…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Ajustes…</translation>
    </message>
    <message>
        <source>Double-hold writes</source>
        <translation>La doble pulsación escribe en</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Buscar actualizaciones…</translation>
    </message>
    <message>
        <source>Quit Vesk</source>
        <translation>Salir de Vesk</translation>
    </message>
    <message>
        <source>Vesk is listening</source>
        <translation>Vesk está escuchando</translation>
    </message>
    <message>
        <source>Vesk is writing</source>
        <translation>Vesk está escribiendo</translation>
    </message>
    <message>
        <source>Vesk needs attention</source>
        <translation>Vesk necesita atención</translation>
    </message>
    <message>
        <source>Follow Settings</source>
        <translation>Según los ajustes</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Actualizar a %1…</translation>
    </message>
</context>
<context>
    <name>vesk::StatusText</name>
    <message>
        <source>any language</source>
        <translation>cualquier idioma</translation>
    </message>
    <message>
        <source>Ready. Hold %1.</source>
        <translation>Listo. Mantén %1.</translation>
    </message>
    <message>
        <source>Listening…</source>
        <translation>Escuchando…</translation>
    </message>
    <message>
        <source>Writing…</source>
        <translation>Escribiendo…</translation>
    </message>
    <message>
        <source>Inserting…</source>
        <translation>Insertando…</translation>
    </message>
    <message>
        <source>Something went wrong.</source>
        <translation>Algo salió mal.</translation>
    </message>
    <message>
        <source>Whisper</source>
        <translation>Whisper</translation>
    </message>
    <message>
        <source>PocketSphinx</source>
        <translation>PocketSphinx</translation>
    </message>
    <message>
        <source>Esc cancels</source>
        <translation>Esc cancela</translation>
    </message>
    <message>
        <source>The walkthrough is not finished.</source>
        <translation>La guía no está terminada.</translation>
    </message>
    <message>
        <source>Ready. Press %1 to start, and again to finish.</source>
        <translation>Listo. Pulsa %1 para empezar y otra vez para terminar.</translation>
    </message>
    <message>
        <source>Vesk starts listening for %1 once you finish it.</source>
        <translation>Vesk empezará a escuchar %1 cuando la termines.</translation>
    </message>
</context>
<context>
    <name>vesk::StepDots</name>
    <message>
        <source>Step %1 of %2: %3</source>
        <extracomment>A dot under the walkthrough: %1 its place, %2 how many there are, %3 the step&apos;s name.</extracomment>
        <translation>Paso %1 de %2: %3</translation>
    </message>
    <message>
        <source>The current step</source>
        <translation>El paso actual</translation>
    </message>
    <message>
        <source>Step %1 of %2</source>
        <translation>Paso %1 de %2</translation>
    </message>
</context>
<context>
    <name>vesk::UpdateSettings</name>
    <message>
        <source>Install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Buscar actualizaciones automáticamente</translation>
    </message>
    <message>
        <source>Install them in the background</source>
        <translation>Instalarlas en segundo plano</translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>Buscar ahora</translation>
    </message>
    <message>
        <source>Vesk %1 is ready to install.</source>
        <translation>Vesk %1 está listo para instalarse.</translation>
    </message>
    <message>
        <source>Vesk %1. Checked %2.</source>
        <translation>Vesk %1. Comprobado %2.</translation>
    </message>
    <message>
        <source>Vesk %1. Not checked yet.</source>
        <translation>Vesk %1. Aún sin comprobar.</translation>
    </message>
    <message>
        <source>Vesk marks its tray icon when an update is waiting, and never opens a window while you are working. Updates are signed: Vesk refuses anything not signed by the same key as the version you already trust.</source>
        <translation>Vesk marca su icono de la bandeja cuando hay una actualización esperando, y nunca abre una ventana mientras trabajas. Las actualizaciones están firmadas: Vesk rechaza todo lo que no esté firmado con la misma clave que la versión en la que ya confías.</translation>
    </message>
    <message>
        <source>Vesk downloads updates quietly and offers them the next time it starts; installing asks for the administrator&apos;s password. They are signed: Vesk refuses anything not signed by the same key as the version you already trust.</source>
        <translation>Vesk descarga las actualizaciones en silencio y te las ofrece la próxima vez que se inicia; instalarlas pide la contraseña de administrador. Están firmadas: Vesk rechaza todo lo que no esté firmado con la misma clave que la versión en la que ya confías.</translation>
    </message>
</context>
<context>
    <name>vesk::UpdateWindow</name>
    <message>
        <source>Later</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>Vesk Update</source>
        <translation>Actualización de Vesk</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progreso de la descarga</translation>
    </message>
    <message>
        <source>Vesk is up to date.</source>
        <translation>Vesk está al día.</translation>
    </message>
    <message>
        <source>Vesk %1 is the newest version.</source>
        <translation>Vesk %1 es la versión más reciente.</translation>
    </message>
    <message>
        <source>Vesk could not update.</source>
        <translation>Vesk no pudo actualizarse.</translation>
    </message>
    <message>
        <source>Installing asks for the administrator&apos;s password.</source>
        <translation>La instalación pide la contraseña de administrador.</translation>
    </message>
    <message>
        <source>It is downloaded and verified.</source>
        <translation>Ya está descargada y verificada.</translation>
    </message>
    <message>
        <source>Vesk %1 is ready to install.</source>
        <translation>Vesk %1 está listo para instalarse.</translation>
    </message>
    <message>
        <source>Downloading Vesk %1…</source>
        <translation>Descargando Vesk %1…</translation>
    </message>
    <message>
        <source>The package is checked against its signed checksum before it is installed.</source>
        <translation>El paquete se comprueba con su suma de verificación firmada antes de instalarlo.</translation>
    </message>
    <message>
        <source>Vesk %1 is with your package installer.</source>
        <translation>Vesk %1 está en tu instalador de paquetes.</translation>
    </message>
    <message>
        <source>Confirm there to install it, then start Vesk again.</source>
        <translation>Confírmalo allí para instalarlo y luego vuelve a abrir Vesk.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
</context>
<context>
    <name>vesk::WhisperCard</name>
    <message>
        <source>Ready</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Whisper is one multilingual model that runs on this computer. It handles Spanish, English, and a sentence that switches halfway, without waiting for the system to offer the language.</source>
        <translation>Whisper es un modelo multilingüe que funciona en este equipo. Entiende español, inglés y frases que cambian de idioma a mitad, sin esperar a que el sistema ofrezca el idioma.</translation>
    </message>
    <message>
        <source>One-time download from Hugging Face. After that Vesk is offline again and nothing leaves this computer.</source>
        <translation>Se descarga una sola vez desde Hugging Face. Después Vesk vuelve a funcionar sin conexión y nada sale de este equipo.</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Progreso de la descarga</translation>
    </message>
    <message>
        <source>You can keep working. Vesk will say when it is ready.</source>
        <translation>Puedes seguir trabajando. Vesk te avisará cuando esté listo.</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Cargando</translation>
    </message>
    <message>
        <source>Use Whisper</source>
        <translation>Usar Whisper</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Downloading %1… %2%</source>
        <translation>Descargando %1… %2 %</translation>
    </message>
    <message>
        <source>Download Whisper and switch to it</source>
        <translation>Descargar Whisper y usarlo</translation>
    </message>
    <message>
        <source>Download %1</source>
        <translation>Descargar %1</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Unos %1</translation>
    </message>
    <message>
        <source>Loading %1…</source>
        <translation>Cargando %1…</translation>
    </message>
    <message>
        <source>Whisper is running %1.</source>
        <translation>Whisper está usando %1.</translation>
    </message>
    <message>
        <source>Whisper is downloaded and ready to switch on.</source>
        <translation>Whisper está descargado y listo para activarse.</translation>
    </message>
</context>
</TS>
