// The PDF/A verdict on many files in one Java start, with the veraPDF
// library that the e-invoice validator's jar carries:
//   java -cp Mustang-CLI.jar internal/pdfa/VeraPDFUrteil.java DATEI...
// Each file is judged against the flavour its own metadata declares. One
// line per file ("gültig DATEI (3b)" or "ungültig DATEI (3b): rules"), then a
// summary; exit code 1 when any file fails.
import java.io.File;
import java.util.TreeSet;
import org.verapdf.gf.foundry.VeraGreenfieldFoundryProvider;
import org.verapdf.pdfa.Foundries;
import org.verapdf.pdfa.PDFAParser;
import org.verapdf.pdfa.PDFAValidator;
import org.verapdf.pdfa.flavours.PDFAFlavour;
import org.verapdf.pdfa.results.TestAssertion;
import org.verapdf.pdfa.results.ValidationResult;

public class VeraPDFUrteil {
  public static void main(String[] args) {
    VeraGreenfieldFoundryProvider.initialise();
    int gueltig = 0;
    for (String pfad : args) {
      try (PDFAParser parser = Foundries.defaultInstance().createParser(new File(pfad))) {
        PDFAFlavour flavour = parser.getFlavour();
        PDFAValidator validator = Foundries.defaultInstance().createValidator(flavour, false);
        ValidationResult r = validator.validate(parser);
        if (r.isCompliant()) {
          gueltig++;
          System.out.println("gültig " + pfad + " (" + flavour.getId() + ")");
        } else {
          TreeSet<String> regeln = new TreeSet<>();
          for (TestAssertion a : r.getTestAssertions())
            if (a.getStatus() == TestAssertion.Status.FAILED)
              regeln.add(a.getRuleId().getClause() + "-" + a.getRuleId().getTestNumber() + " " + a.getMessage());
          System.out.println("ungültig " + pfad + " (" + flavour.getId() + "): " + String.join(" | ", regeln));
        }
      } catch (Exception e) {
        System.out.println("ungültig " + pfad + ": " + e);
      }
    }
    System.out.println("veraPDF: " + gueltig + " von " + args.length + " PDF/A-Dateien gültig");
    System.exit(gueltig == args.length ? 0 : 1);
  }
}
