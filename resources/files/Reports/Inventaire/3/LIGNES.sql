/* Le comptage de l'équipe 3 à la date de l'inventaire : chaque produit, son lot, son unité, la quantité comptée et
   l'observation de l'équipe */
SELECT P.REF, P.D, IIF(COALESCE(S.LOT, 0) = 0, '', TRIM(COALESCE(T.NUMERO, ''))) AS LOT, P.ABREVUM AS UNITE, S.Q3 AS QTE,
  S.T3 AS TEXTE
FROM STOCKINIT S
JOIN PRODUITS P ON (P.CODE = S.PRODUIT)
LEFT JOIN LOTS T ON (T.PRODUIT = S.PRODUIT) AND (T.LOT = S.LOT)
WHERE (S.OPDATE = :OPDATE)
ORDER BY P.REF, T.NUMERO
