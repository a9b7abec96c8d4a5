// Checks the files of one batch in a single Java start with the validator's
// own programming interface, so that its classes are loaded and compiled once
// instead of once per file.
//
//   java … -cp Mustang-CLI.jar:ORDNER Stapelpruefung ARBEIT1 ARBEIT2 …
//
// Each ARBEIT is a folder holding "pruefling.pdf" or "pruefling.xml". For each
// one, in order, the validator's report is written into ARBEIT/ausgabe exactly
// as its command line prints it ("validate --no-notices"), whatever the
// validator prints on standard output and error goes to ARBEIT/ausgabe and
// ARBEIT/fehlerausgabe, and then the line "zelto-stapel:fertig N" (N from 0)
// goes to the real standard output. The caller times each file from the
// previous line and ends the whole run when one takes too long or is
// cancelled; it starts a new run for the files that follow.
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

import org.mustangproject.validator.ZUGFeRDValidator;

public final class Stapelpruefung {
  private Stapelpruefung() {}

  public static void main(String[] args) throws Exception {
    PrintStream meldung = new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
    // No log file of the validator's: nothing but the reports is kept.
    System.setProperty("FILE_APPENDER_ENABLED", "false");
    for (int i = 0; i < args.length; i++) {
      Path ordner = Path.of(args[i]);
      Path datei = ordner.resolve("pruefling.pdf");
      if (!Files.isRegularFile(datei)) datei = ordner.resolve("pruefling.xml");
      try (PrintStream aus = new PrintStream(Files.newOutputStream(ordner.resolve("ausgabe")), true, StandardCharsets.UTF_8);
           PrintStream fehler = new PrintStream(Files.newOutputStream(ordner.resolve("fehlerausgabe")), true, StandardCharsets.UTF_8)) {
        System.setOut(aus);
        System.setErr(fehler);
        try {
          ZUGFeRDValidator pruefer = new ZUGFeRDValidator();
          pruefer.disableNotices();
          aus.println(pruefer.validate(datei.toString()));
        } catch (Throwable t) {
          // As the command line ends on a failure: its message, no report.
          fehler.println(t.getMessage() != null ? t.getMessage() : t.toString());
        }
        aus.flush();
        fehler.flush();
      }
      meldung.println("zelto-stapel:fertig " + i);
    }
  }
}
