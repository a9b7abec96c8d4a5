// Checks the files of one batch in a single Java start with the validator's
// own programming interface, so that its classes are loaded and its rule sets
// compiled once instead of once per file.
//
//   java … [-Dzelto.stapel.nebeneinander=1] -cp Mustang-CLI.jar:ORDNER Stapelpruefung ARBEIT1 ARBEIT2 …
//
// Each ARBEIT is a folder holding "pruefling.pdf" or "pruefling.xml". For each
// one the validator's report is written into ARBEIT/ausgabe exactly as its
// command line prints it ("validate --no-notices"), whatever the validator
// prints on standard output and error for that file goes to ARBEIT/ausgabe and
// ARBEIT/fehlerausgabe, and the line "zelto-stapel:fertig N" (N from 0) goes to
// the real standard output, always in the order of the arguments. The caller
// times each file from the previous line and ends the whole run when one takes
// too long or is cancelled; it starts a new run for the files that follow.
//
// With "nebeneinander" the first PDF and the first XML are checked side by
// side, each in a thread of its own, so that the validator's set-ups for the
// two (the PDF/A check, the rule sets of the XML) are made at the same time
// rather than one after the other. The further files follow one at a time,
// each once the first of its kind is done, so that no set-up is made twice
// and never more than two files are in flight; the validator keeps every rule
// set it compiled for the whole run, and the heap is sized for one file at a
// time. The lines still come in argument order, a file's line only after it
// is done.
//
// The class is also the stream behind System.out and System.err: it hands
// every byte to the file its thread is checking, and anything written by
// another thread to the runtime's own standard error.
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;

import org.mustangproject.validator.ZUGFeRDValidator;

public final class Stapelpruefung extends OutputStream {
  private final ThreadLocal<OutputStream> ziel = new ThreadLocal<>();
  private final OutputStream sonst;

  private Stapelpruefung(OutputStream sonst) {
    this.sonst = sonst;
  }

  private OutputStream ziel() {
    OutputStream z = ziel.get();
    return z != null ? z : sonst;
  }

  @Override
  public void write(int b) throws IOException {
    ziel().write(b);
  }

  @Override
  public void write(byte[] b, int off, int len) throws IOException {
    ziel().write(b, off, len);
  }

  @Override
  public void flush() throws IOException {
    ziel().flush();
  }

  public static void main(String[] args) throws Exception {
    PrintStream meldung = new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
    // No log file of the validator's: nothing but the reports is kept.
    System.setProperty("FILE_APPENDER_ENABLED", "false");
    Stapelpruefung aus = new Stapelpruefung(new FileOutputStream(FileDescriptor.err));
    Stapelpruefung fehler = new Stapelpruefung(new FileOutputStream(FileDescriptor.err));
    System.setOut(new PrintStream(aus, true, StandardCharsets.UTF_8));
    System.setErr(new PrintStream(fehler, true, StandardCharsets.UTF_8));

    if (!"1".equals(System.getProperty("zelto.stapel.nebeneinander"))) {
      for (int i = 0; i < args.length; i++) {
        pruefen(aus, fehler, Path.of(args[i]));
        meldung.println("zelto-stapel:fertig " + i);
      }
      return;
    }
    // The threads are named as the single thread of a sequential run, so that
    // the validator's log lines read the same either way.
    java.util.concurrent.ThreadFactory benannt = r -> {
      Thread t = new Thread(r, "main");
      t.setDaemon(true);
      return t;
    };
    ExecutorService erste = Executors.newFixedThreadPool(2, benannt);
    ExecutorService weitere = Executors.newSingleThreadExecutor(benannt);
    List<Future<?>> fertig = new ArrayList<>();
    Future<?> erstesPdf = null, erstesXml = null;
    for (int i = 0; i < args.length; i++) {
      Path ordner = Path.of(args[i]);
      boolean pdf = Files.isRegularFile(ordner.resolve("pruefling.pdf"));
      Future<?> f;
      if (pdf ? erstesPdf == null : erstesXml == null) {
        f = erste.submit(() -> {
          pruefen(aus, fehler, ordner);
          return null;
        });
        if (pdf) erstesPdf = f; else erstesXml = f;
      } else {
        Future<?> erstes = pdf ? erstesPdf : erstesXml;
        f = weitere.submit(() -> {
          try {
            erstes.get();
          } catch (Exception e) {
            // The first file's failure is its own; this one is still checked.
          }
          pruefen(aus, fehler, ordner);
          return null;
        });
      }
      fertig.add(f);
    }
    for (int i = 0; i < args.length; i++) {
      fertig.get(i).get();
      meldung.println("zelto-stapel:fertig " + i);
    }
    erste.shutdown();
    weitere.shutdown();
  }

  // One file, its output and errors into its folder.
  private static void pruefen(Stapelpruefung aus, Stapelpruefung fehler, Path ordner) throws IOException {
    Path datei = ordner.resolve("pruefling.pdf");
    if (!Files.isRegularFile(datei)) datei = ordner.resolve("pruefling.xml");
    try (OutputStream ausDatei = Files.newOutputStream(ordner.resolve("ausgabe"));
         OutputStream fehlerDatei = Files.newOutputStream(ordner.resolve("fehlerausgabe"))) {
      aus.ziel.set(ausDatei);
      fehler.ziel.set(fehlerDatei);
      try {
        try {
          ZUGFeRDValidator pruefer = new ZUGFeRDValidator();
          pruefer.disableNotices();
          System.out.println(pruefer.validate(datei.toString()));
        } catch (Throwable t) {
          // As the command line ends on a failure: its message, no report.
          System.err.println(t.getMessage() != null ? t.getMessage() : t.toString());
        }
        System.out.flush();
        System.err.flush();
      } finally {
        aus.ziel.remove();
        fehler.ziel.remove();
      }
    }
  }
}
