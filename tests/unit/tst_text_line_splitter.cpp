// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/text_line_splitter.h"

#include <QTest>

// Feeds a TextLineSplitter limited to 8 bytes per line chunk by chunk and compares the lines it
// returns. A line ends at LF; a CR right before it is dropped, while a CR anywhere else stays.
// Bytes with no LF yet wait for later chunks. A line over the limit is dropped whole across any
// number of chunks, and reset forgets whatever is waiting.
class TestTextLineSplitter : public QObject
{
    Q_OBJECT

private slots:
    // Each chunk is fed in turn; the lines that came out, in order.
    void split_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("lines");

        using L = QList<QByteArray>;
        QTest::newRow("CR LF") << L{"a;b;\r\nc\r\n"} << L{"a;b;", "c"};
        QTest::newRow("LF alone") << L{"a\nb\n"} << L{"a", "b"};
        QTest::newRow("line across chunks") << L{"RI", "NG;0", ";\r", "\n"} << L{"RING;0;"};
        QTest::newRow("unfinished line waits") << L{"a\r\nb"} << L{"a"};
        QTest::newRow("empty lines kept") << L{"\r\n\n"} << L{"", ""};
        QTest::newRow("CR inside kept") << L{"a\rb\n"} << L{"a\rb"};
        QTest::newRow("binary bytes") << L{QByteArray("\0\xff;\x01\n", 5)} << L{QByteArray("\0\xff;\x01", 4)};
        // The CR is not counted, so eight x are exactly at the limit and the line is kept.
        QTest::newRow("exactly the limit, with CR") << L{QByteArray(8, 'x') + "\r\n"} << L{QByteArray(8, 'x')};
        QTest::newRow("one over the limit dropped") << L{QByteArray(9, 'x') + "\r\nnext\n"} << L{"next"};
        // Fifteen x across three chunks: the splitter must go on dropping until the LF in the
        // fourth chunk.
        QTest::newRow("long line dropped across chunks") << L{"xxxxx", "xxxxx", "xxxxx\r", "\nok\n"} << L{"ok"};
        QTest::newRow("endless line never kept")
            << L{QByteArray(5000, 'x'), QByteArray(5000, 'y'), "\nok\n"} << L{"ok"};
    }
    void split()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, lines);
        TextLineSplitter splitter(8);
        QList<QByteArray> out;
        for (const QByteArray &chunk : chunks)
            out += splitter.feed(chunk);
        QCOMPARE(out, lines);
    }

    void resetForgetsThePartialLine()
    {
        TextLineSplitter splitter(8);
        QVERIFY(splitter.feed("half").isEmpty());
        splitter.reset();
        QCOMPARE(splitter.feed("new\n"), QList<QByteArray>{"new"});

        // Twenty x are already over the limit, so reset must also end the dropping, or "kept"
        // would be lost.
        QVERIFY(splitter.feed(QByteArray(20, 'x')).isEmpty());
        splitter.reset();
        QCOMPARE(splitter.feed("kept\n"), QList<QByteArray>{"kept"});
    }
};

QTEST_APPLESS_MAIN(TestTextLineSplitter)
#include "tst_text_line_splitter.moc"
