// A stand-in for the validator's programming interface, for testing the batch
// launcher and how Zelto runs it: a marker "ATTRAPPE:<scenario>" in the
// checked file picks the answer. It judges no invoice.
package org.mustangproject.validator;

import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public class ZUGFeRDValidator {
  // Met when two files of the scenario "paar" are checked at the same time.
  private static final java.util.concurrent.CountDownLatch PAAR = new java.util.concurrent.CountDownLatch(2);
  // The files checked so far in this runtime.
  private static final java.util.concurrent.atomic.AtomicInteger AUFRUFE = new java.util.concurrent.atomic.AtomicInteger();
  private boolean ohneHinweise;

  public void disableNotices() {
    ohneHinweise = true;
  }

  public String validate(String dateiname) throws Exception {
    if (!ohneHinweise) throw new IllegalStateException("Hinweise nicht abgeschaltet");
    Path datei = Path.of(dateiname);
    String inhalt = new String(Files.readAllBytes(datei), StandardCharsets.ISO_8859_1);
    Matcher m = Pattern.compile("ATTRAPPE:([a-z0-9-]+)").matcher(inhalt);
    String szenario = m.find() ? m.group(1) : "gueltig";
    // The process: one per batch, so every file of a batch names the same one.
    String prozess = ManagementFactory.getRuntimeMXBean().getName();
    int nr = AUFRUFE.incrementAndGet();
    String name = datei.getFileName().toString();
    switch (szenario) {
      case "gueltig":
        System.out.println("INFO Validator - beginne");
        return "<validation filename=\"" + name + "\" prozess=\"" + prozess + "\"><xml><summary status=\"valid\"/>"
            + "<messages></messages></xml><summary status=\"valid\"/></validation>";
      case "ungueltig":
        return "<validation filename=\"" + name + "\" prozess=\"" + prozess + "\"><xml><messages>"
            + "<error type=\"4\" criterion=\"[BR-CO-25] F\u00e4lligkeit\">F\u00e4lligkeitsdatum fehlt</error>"
            + "</messages></xml><summary status=\"invalid\"/></validation>";
      case "ausnahme":
        System.out.println("INFO Validator - beginne");
        throw new IllegalArgumentException("Datei nicht lesbar: " + name);
      case "paar":
        // Says so on its own output, waits for a second such file in another
        // thread, and then ends as "ausnahme" does, naming whether it met it.
        System.out.println("INFO Validator - beginne " + name);
        PAAR.countDown();
        boolean getroffen = PAAR.await(10, java.util.concurrent.TimeUnit.SECONDS);
        System.err.println("ende " + name);
        throw new IllegalStateException((getroffen ? "zu zweit: " : "allein: ") + name);
      case "schlafen":
        Thread.sleep(300_000);
        return "";
      case "speicher": {
        // Fills the heap; the launcher's own handler must not get to answer.
        java.util.List<long[]> halde = new java.util.ArrayList<>();
        while (true) halde.add(new long[1 << 20]);
      }
      case "speicher-nach": {
        // Valid when it is the first file of its runtime; after others it
        // fills the heap, as the rule sets the others left behind would.
        if (nr == 1)
          return "<validation filename=\"" + name + "\" prozess=\"" + prozess + "\"><xml><summary status=\"valid\"/>"
              + "<messages></messages></xml><summary status=\"valid\"/></validation>";
        java.util.List<long[]> halde = new java.util.ArrayList<>();
        while (true) halde.add(new long[1 << 20]);
      }
      case "absturz":
        System.err.println("Absturz bei " + name);
        Runtime.getRuntime().halt(3);
        return "";
      default:
        throw new IllegalStateException("unbekanntes Szenario " + szenario);
    }
  }
}
