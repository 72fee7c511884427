-- The kinds of other third parties the signed-in user may see.
SELECT C.TX
FROM CTX C
WHERE (C.UID=:CODE)
